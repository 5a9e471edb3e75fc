#include "core/app/travail.h"

#include "core/app/creation.h"
#include "core/app/etat.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "schema/work_lock.h"

#include <QFile>

#include <algorithm>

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

// What an older layout lacks (a table, a field) is added in place, in one transaction, with the
// new version: a stop at any point leaves the file of the old layout, or of the new one. A newer
// layout keeps its version; it only gets what this program reads. A version that is not a
// number (`lisible` false) is written anew.
void MetAJour(dao::Database& db, qint64 version, bool lisible) {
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
                .arg(version)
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
        if (!lisible || version < schema::WorkVersion) db.SetProperty(kVersionBd, schema::WorkVersion);
        tr.Commit();
    } catch (...) {
        throw MiseAJourImpossible{ModGestionErr::ErreurCourante()};
    }
}

void Ouvre(Travail& t, const QString& chemin) {
    t.db = dao::DBEngine::OpenDatabase(chemin);
    QVariant version;
    try {
        version = t.db.GetProperty(kVersionBd);
    } catch (const dao::Error& e) {
        if (e.Number() == 3270) {
            Journal(QStringLiteral("Creation propriete VersionBd"));
            t.db.CreateProperty(kVersionBd, dao::dbLong, 0);
            version = 0;
        }
    } catch (...) {}
    if (version.isNull()) version = t.db.GetProperty(kVersionBd);
    // Read whole, not cut to 32 bits; a text that is not a number says nothing of the layout, so
    // the tables decide: a queue that can be read is kept.
    // (the property reads a Long, which a larger stored number would wrap: its stored value decides).
    const QVariant stocke =
        t.db.Scalar(QStringLiteral("SELECT Value FROM MSysProperties WHERE Name = ?"), {kVersionBd});
    bool lisible = false;
    const qint64 numero = (stocke.isValid() ? stocke : version).toString().trimmed().toLongLong(&lisible);
    if (lisible && numero < PremiereVersionGardee) throw ARefaire();
    MetAJour(t.db, numero, lisible);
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

void Signale(const ModGestionErr::InfoErreur& e) {
    Journal(QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
    ui::dialogs().MsgBox(QStringLiteral("%1\n%2\n%3").arg(e.Number).arg(e.Description, e.Source),
                         ui::vbOKOnly, QStringLiteral("OuvreFichierTravail"));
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
    Journal(QStringLiteral("Création propriétée version DataBase"));
    for (const schema::TableShape& t : shape.tables) Journal(QStringLiteral("Création table ") + t.name);
    Journal(QStringLiteral("DataBase créer et fermer"));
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
        Ferme(t);
        const int n = erreur.Number;
        // Empty or unreadable (the program makes it without a password): it holds scratch data only.
        const bool illisible = n == 3343 || n == 3031;
        const bool reparable = aRefaire || illisible || n == 3024 || n == 3011 || n == 3078;
        if (!reparable || refait) {
            Signale(erreur);
            TravailOuvert = false;
            return false;
        }
        if (n == 3024) Journal(QStringLiteral("Erreur %1 %2").arg(n).arg(erreur.Description));
        if (n == 3011 || n == 3078) Journal(QStringLiteral("Suppression et Creation WorkInscription.Mdb"));
        if (illisible)
            Journal(QStringLiteral("WorkInscription.Mdb illisible (Erreur %1), reconstruction").arg(n));
        if (n != 3024) Supprime(chemin);
        Creation_Base_Travail();
        refait = true;
    }
}

} // namespace ModVOLYRA
