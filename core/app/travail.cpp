#include "core/app/travail.h"

#include "core/app/creation.h"
#include "core/app/etat.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "schema/create.h"
#include "schema/work_lock.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace ModVOLYRA {

std::function<void()> PointMiseAJour;

namespace {

const QString kVersionBd = QStringLiteral("VersionBd");

void Journal(const QString& texte) {
    ModGestionErr::EcritLog(texte);
}

void Supprime(const QString& chemin) {
    QFile::remove(chemin);
    QFile::remove(chemin + QStringLiteral("-journal"));
}

// Why the file is to be made again; the error is reported when it comes back after one re-creation.
class ARefaire : public std::runtime_error {
public:
    ARefaire() : std::runtime_error("refaire") {}
};

struct Travail {
    dao::Database db;
    dao::Recordset entete, detail, bague, catalogue;
};

// The oldest layout whose tables mean what they mean now: a file of that layout or later keeps
// its rows (the mail queue, a registration kept for the next opening) when it is brought up to date.
constexpr int PremiereVersionGardee = 12;

// An upgrade that could not be made: the file is left as it was, and the error is told.
struct MiseAJourImpossible {
    ModGestionErr::InfoErreur erreur;
};

void Signale(const ModGestionErr::InfoErreur& e) {
    Journal(QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
    ui::dialogs().MsgBox(QStringLiteral("%1\n%2\n%3").arg(e.Number).arg(e.Description, e.Source),
                         ui::vbOKOnly, QStringLiteral("OuvreFichierTravail"));
}

// The lines a creation logs once the file is made.
void JournalCreation() {
    Journal(QStringLiteral("Création propriétée version DataBase"));
    for (const schema::TableShape& t : schema::WorkDatabase().tables)
        Journal(QStringLiteral("Création table ") + t.name);
    Journal(QStringLiteral("DataBase créer et fermer"));
}

// What an older layout lacks (a table, a field) is added in place, in one transaction, with the
// new version: a stop at any point leaves the file of the old layout, or of the new one. A newer
// layout keeps its version; it only gets what this program reads. A version that says nothing of
// the layout (`lisible` false: missing, not a number, below 0) is written anew.
void MetAJour(dao::Database& db, qint64 version, bool lisible, const QString& lue) {
    const schema::Shape& shape = schema::WorkDatabase();
    const auto manque = [&](const schema::TableShape& table) {
        if (!db.HasTable(table.name)) return true;
        const dao::TableDef def = db.GetTableDef(table.name);
        return std::any_of(table.fields.cbegin(), table.fields.cend(),
                           [&](const schema::FieldSpec& f) { return !def.field(f.field.Name); });
    };
    if (lisible && version >= schema::WorkVersion &&
        std::none_of(shape.tables.cbegin(), shape.tables.cend(), manque))
        return;
    Journal(QStringLiteral("Mise à jour WorkInscription.Mdb version %1 vers %2")
                .arg(lue)
                .arg(schema::WorkVersion));
    try {
        dao::Transaction tr(db, true);
        for (const schema::TableShape& table : shape.tables) {
            if (!db.HasTable(table.name)) {
                Journal(QStringLiteral("Création table ") + table.name);
                db.CreateTable(table.tableDef());
                continue;
            }
            const dao::TableDef def = db.GetTableDef(table.name);
            for (const schema::FieldSpec& f : table.fields)
                if (!def.field(f.field.Name)) {
                    Journal(QStringLiteral("Ajout champ ") + table.name + QLatin1Char('.') + f.field.Name);
                    db.AppendField(table.name, f.field);
                }
        }
        if (PointMiseAJour) PointMiseAJour();
        if (!db.HasProperty(kVersionBd))
            db.CreateProperty(kVersionBd, dao::dbLong, schema::WorkVersion);
        else if (!lisible || version < schema::WorkVersion)
            db.SetProperty(kVersionBd, schema::WorkVersion);
        tr.Commit();
    } catch (...) {
        throw MiseAJourImpossible{ModGestionErr::ErreurCourante()};
    }
}

// The fields of a queued mail, as every layout from the first has them, and the order file it
// was handed to when the layout has it.
const QStringList ChampsFile{QStringLiteral("Dt"),    QStringLiteral("Adresse"), QStringLiteral("Fichier"),
                             QStringLiteral("Objet"), QStringLiteral("Texte"),   QStringLiteral("Ordre")};

// The mail queue of a file about to be made again, to go into the new one: the scratch tables
// go, queued documents do not.
struct FileLue {
    QStringList champs;
    std::vector<QVariantList> lignes;
    bool illisible = false; // the table is there but its rows cannot be read
};

FileLue LitFile(dao::Database& db) {
    FileLue f;
    try {
        if (!db.isOpen() || !db.HasTable(QStringLiteral("EnvoiMail"))) return f;
        const dao::TableDef def = db.GetTableDef(QStringLiteral("EnvoiMail"));
        for (const QString& c : ChampsFile)
            if (def.field(c)) f.champs << c;
        if (!f.champs.contains(QStringLiteral("Adresse")) || !f.champs.contains(QStringLiteral("Fichier"))) {
            f.illisible = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM EnvoiMail")).toLongLong() > 0;
            f.champs.clear();
            return f;
        }
        for (dao::Recordset rs =
                 db.OpenRecordset(QStringLiteral("SELECT ") + f.champs.join(QStringLiteral(", ")) +
                                      QStringLiteral(" FROM EnvoiMail"),
                                  dao::dbOpenSnapshot);
             !rs.Eof(); rs.MoveNext()) {
            QVariantList l;
            for (int i = 0; i < f.champs.size(); ++i) l << rs.Value(i);
            f.lignes.push_back(l);
        }
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        Journal(QStringLiteral("File des mails illisible : Erreur %1 %2").arg(e.Number).arg(e.Description));
        f.lignes.clear();
        f.illisible = true;
    }
    return f;
}

// Tells the user that the queue of a file made again could not all be kept (technical text in the
// log): its documents stay in the mail folder, but no longer wait to be sent.
void SignalePerte(qsizetype perdus, bool inconnu) {
    const QString combien = inconnu ? QStringLiteral("Les mails en attente d'envoi")
                                    : QStringLiteral("%1 mail(s) en attente d'envoi").arg(perdus);
    const QString texte =
        QStringLiteral("La base de travail %1 a été refaite.\n%2 qu'elle tenait n'ont pas pu "
                       "être gardés : leurs documents restent dans le dossier des mails (Attente) et doivent "
                       "être remis en attente.")
            .arg(CheminTravail(), combien);
    Journal(texte);
    ui::dialogs().MsgBox(texte, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("OuvreFichierTravail"));
}

// Makes the file again with the queue it held: built whole beside it (tables and queue in one
// commit), then put in the place of the old one in one step, so a stop at any point leaves the old
// file or the new one. The new file is written through the engine's hold of the very file made for
// it and never reopened by its name: in a job folder that other accounts may write, a link put at
// that name is neither written through nor given the work database's name. The rows that the new
// layout refuses are counted. False, and told, when the new file could not be made.
bool RefaitAvecFile(const QString& chemin, const FileLue& file, qsizetype& perdus) {
    Journal(QStringLiteral("Création base de travail ") + chemin);
    std::optional<dao::NewDatabase> neuf;
    try {
        ui::Sablier sablier;
        neuf.emplace(chemin, QString(), dao::NewDatabase::Target::Replaced);
        dao::Database& db = neuf->Db();
        QStringList marques;
        for (qsizetype i = 0; i < file.champs.size(); ++i) marques << QStringLiteral("?");
        const QString insert =
            QStringLiteral("INSERT INTO EnvoiMail (%1) VALUES (%2)")
                .arg(file.champs.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
        dao::Transaction tr(db, true);
        schema::FillDatabase(db, schema::WorkDatabase());
        for (const QVariantList& l : file.lignes) {
            try {
                db.Execute(insert, l, dao::dbFailOnError);
            } catch (const dao::Error& e) {
                Journal(QStringLiteral("Mail en attente non repris : Erreur %1 %2")
                            .arg(e.Number())
                            .arg(e.Description()));
                ++perdus;
            }
        }
        tr.Commit();
        neuf->Replace();
    } catch (...) {
        ModGestionErr::InfoErreur erreur = ModGestionErr::ErreurCourante();
        // Another file put in place of the new one is what the user is told, whatever a step met.
        try {
            if (neuf) neuf->Check();
        } catch (...) {
            erreur = ModGestionErr::ErreurCourante();
        }
        Signale(erreur);
        return false;
    }
    JournalCreation();
    return true;
}

void Ouvre(Travail& t, const QString& chemin) {
    t.db = dao::DBEngine::OpenDatabase(chemin);
    bool absente = false;
    try {
        t.db.GetProperty(kVersionBd);
    } catch (const dao::Error& e) {
        if (e.Number() != 3270) throw;
        // Made with the layout's version by the upgrade below, in its transaction.
        Journal(QStringLiteral("Creation propriete VersionBd"));
        absente = true;
    }
    // Read whole, not cut to 32 bits (the property reads a Long, which a larger stored number
    // would wrap). A version that is missing, not a number or below 0 is none any layout wrote:
    // it says nothing of the layout, so the tables decide, and a queue that can be read is kept.
    const QVariant stocke =
        absente
            ? QVariant()
            : t.db.Scalar(QStringLiteral("SELECT Value FROM MSysProperties WHERE Name = ?"), {kVersionBd});
    bool lisible = false;
    const qint64 numero = stocke.toString().trimmed().toLongLong(&lisible);
    lisible = lisible && numero >= 0;
    if (lisible && numero < PremiereVersionGardee) throw ARefaire();
    MetAJour(t.db, numero, lisible, absente ? QStringLiteral("absente") : stocke.toString());
    const struct {
        dao::Recordset* rs;
        const char* table;
        const char* index;
    } tables[] = {{&t.entete, "Entete", "CodeEle"},
                  {&t.detail, "Detail", "Clef"},
                  {&t.bague, "Bague", "Clef"},
                  {&t.catalogue, "Catalogue", "Clef"}};
    for (const auto& x : tables) {
        *x.rs = t.db.OpenRecordset(QString::fromLatin1(x.table), dao::dbOpenTable);
        x.rs->SetIndex(QString::fromLatin1(x.index));
    }
}

void Adopte(Travail& t) {
    FermeFichierTravail();
    DbTravail = std::move(t.db);
    RsTravEntete = std::move(t.entete);
    RsTravDetail = std::move(t.detail);
    RsTravBague = std::move(t.bague);
    RsTravCatalogue = std::move(t.catalogue);
}

void Ferme(Travail& t) {
    for (dao::Recordset* rs : {&t.entete, &t.detail, &t.bague, &t.catalogue})
        if (rs->isOpen()) rs->Close();
    if (t.db.isOpen()) t.db.Close();
}

} // namespace

void FermeFichierTravail() {
    for (dao::Recordset* rs : {&RsTravEntete, &RsTravDetail, &RsTravBague, &RsTravCatalogue})
        if (rs->isOpen()) rs->Close();
    if (DbTravail.isOpen()) DbTravail.Close();
    TravailOuvert = false;
}

QString CheminTravail() {
    return MonDossierJob + QStringLiteral("WorkInscription.MDB");
}

bool Creation_Base_Travail() {
    const QString chemin = CheminTravail();
    Journal(QStringLiteral("Création base de travail ") + chemin);
    const schema::Shape& shape = schema::WorkDatabase();
    if (!CreeDepuisCatalogue(chemin, shape, QStringLiteral("Creation_Base_Travail"), true)) return false;
    JournalCreation();
    return true;
}

bool OuvreFichierTravail() {
    // One re-creation at most: a file that is still wrong after it cannot be repaired here.
    bool refait = false;
    for (;;) {
        const QString chemin = CheminTravail();
        Journal(QStringLiteral("Ouvre base de travail ") + chemin);
        Travail t;
        ModGestionErr::InfoErreur erreur;
        bool aRefaire = false;
        try {
            Ouvre(t, chemin);
            Adopte(t);
            TravailOuvert = true;
            return true;
        } catch (const MiseAJourImpossible& e) {
            Ferme(t);
            Signale(e.erreur);
            TravailOuvert = false;
            return false;
        } catch (const ARefaire&) {
            aRefaire = true;
            erreur = {
                0, QStringLiteral("Version de la base de travail inférieure à %1").arg(schema::WorkVersion),
                QStringLiteral("OuvreFichierTravail")};
        } catch (...) {
            erreur = ModGestionErr::ErreurCourante();
        }
        const int n = erreur.Number;
        // Empty or unreadable (the program makes it without a password): it holds scratch data only.
        const bool illisible = n == 3343 || n == 3031;
        const bool reparable = aRefaire || illisible || n == 3024 || n == 3011 || n == 3078;
        // What the file to be made again queued for mail goes into the new one.
        const FileLue file = reparable && !refait && !illisible ? LitFile(t.db) : FileLue{};
        Ferme(t);
        if (!reparable || refait) {
            Signale(erreur);
            TravailOuvert = false;
            return false;
        }
        if (n == 3024) Journal(QStringLiteral("Erreur %1 %2").arg(n).arg(erreur.Description));
        if (n == 3011 || n == 3078) Journal(QStringLiteral("Suppression et Creation WorkInscription.Mdb"));
        if (illisible)
            Journal(QStringLiteral("WorkInscription.Mdb illisible (Erreur %1), reconstruction").arg(n));
        qsizetype perdus = 0;
        if (!file.lignes.empty()) {
            if (!RefaitAvecFile(chemin, file, perdus)) {
                TravailOuvert = false;
                return false;
            }
        } else {
            if (n != 3024) Supprime(chemin);
            Creation_Base_Travail();
        }
        if (file.illisible || perdus > 0) SignalePerte(perdus, file.illisible);
        refait = true;
    }
}

} // namespace ModVOLYRA
