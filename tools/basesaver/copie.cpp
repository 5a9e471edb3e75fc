#include "tools/basesaver/copie.h"

#include "core/common/gestionerr.h"
#include "libs/keywarden/clskeywarden.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace ModBaseSaver {

namespace {

bool enCours = false;

class UneSeuleCopie {
public:
    UneSeuleCopie() : pris_(!enCours) { enCours = true; }
    ~UneSeuleCopie() {
        if (pris_) enCours = false;
    }
    bool Pris() const { return pris_; }
    UneSeuleCopie(const UneSeuleCopie&) = delete;
    UneSeuleCopie& operator=(const UneSeuleCopie&) = delete;

private:
    bool pris_;
};

QString Connexion(const QString& motPasse) {
    return QStringLiteral("MS Access;pwd=") + motPasse;
}

// The French text for the user; the engine's own words go to the log.
QString Texte(const dao::Error& e) {
    if (!e.Technique().isEmpty())
        ModGestionErr::EcritLog(QStringLiteral("Erreur %1 %2").arg(e.Number()).arg(e.Technique()));
    return e.Description();
}

QString TexteNumero(const dao::Error& e) {
    return QStringLiteral("Erreur N° ") + QString::number(e.Number()) + QStringLiteral("\r\n") + Texte(e);
}

void Statut(const Dialogue& d, const QString& texte) {
    if (d.Statut) d.Statut(texte);
}

// Opens the source shared and only for reading, with the password of the day or, when the
// engine refuses that one, with the one typed in the dialog shown whatever the day record says.
dao::Database OuvreBaseDB(const QString& source, const Dialogue& d, Resultat& r) {
    for (const bool force : {false, true}) {
        r.MotPasse = d.MotPasse ? d.MotPasse(source, force) : QString();
        if (r.MotPasse == PrjKeyWarden::AucunMotPasse()) {
            r.issue = Issue::SansMotPasse;
            return {};
        }
        try {
            return dao::DBEngine::OpenDatabase(source, false, true, Connexion(r.MotPasse));
        } catch (const dao::Error& e) {
            if (e.Number() != 3031) {
                r.issue = Issue::Ouverture;
                r.Message = QStringLiteral("Erreur ") + Texte(e);
                return {};
            }
        }
    }
    r.issue = Issue::MotPasseRefuse;
    r.Message = QStringLiteral("Mot de passe refusé pour la base de donnée\r\n") + source;
    return {};
}

// The structure of the source in the new database: local tables with their fields and indexes
// (a relation's foreign index is made with the relation), the properties it lacks, relations.
void CreationBase(dao::Database& src, dao::Database& db, const Dialogue& d) {
    for (dao::TableDef def : src.TableDefs()) {
        if (def.Attributes != 0) continue;
        Statut(d, QStringLiteral("Création table : ") + def.Name);
        std::erase_if(def.Indexes, [](const dao::Index& i) { return i.Foreign; });
        db.CreateTable(def);
    }
    Statut(d, QStringLiteral("Création propriétés"));
    for (const dao::Property& p : src.Properties()) {
        if (db.HasProperty(p.Name)) continue;
        try {
            db.CreateProperty(p.Name, p.Type, p.Value);
        } catch (const dao::Error&) {
            // A built-in property of the source that the new database computes itself.
        }
    }
    Statut(d, QStringLiteral("Création Relations"));
    for (const dao::Relation& rel : src.Relations()) db.CreateRelation(rel);
    Statut(d, QStringLiteral("Base de donnée créé"));
}

} // namespace

QString NomCopie(const QDateTime& moment) {
    return QStringLiteral("Copie") + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".MDB");
}

int OptionValide(int index) {
    return index >= 0 && index <= 5 ? index : OptionDefaut;
}

int MinutesOption(int index) {
    static constexpr int minutes[] = {5, 10, 15, 20, 30, 60};
    return minutes[OptionValide(index)];
}

QDateTime ProchaineCopie(const QDateTime& maintenant, int minutes) {
    return maintenant.addSecs(static_cast<qint64>(minutes) * 60);
}

bool CopieDue(const QDateTime& maintenant, const QDateTime& prochaine) {
    return !(maintenant < prochaine);
}

QString Heure(const QDateTime& moment) {
    return moment.toString(QStringLiteral("HH:mm:ss"));
}

const QStringList& TablesCopiees() {
    static const QStringList tables{
        "Tables",   "Categorie", "Animaux", "Societe",      "Etiq",           "Etiq2",
        "Eleveur",  "Juge",      "Servet",  "RecompenseV3", "VenteEmballage", "Emballage",
        "InsEnt",   "InsDet",    "Bague",   "Ventes",       "GpeRes",         "ParamPoint",
        "TypeCage", "TriByCat",  "TriCage", "Cat_TypeCage", "Collections",    "PrixH"};
    return tables;
}

bool CopieEnCours() {
    return enCours;
}

Resultat CopieBase(const QString& source, const QString& nomCopie, const Dialogue& d) {
    Resultat r;
    UneSeuleCopie garde;
    if (!garde.Pris()) {
        r.issue = Issue::EnCours;
        r.Message = QStringLiteral("Une copie est déjà en cours");
        return r;
    }
    Statut(d, QStringLiteral("Ouverture Base"));
    dao::Database src = OuvreBaseDB(source, d, r);
    if (!src.isOpen()) return r;
    // The copy replaced is held by the engine from its removal until the new one has its name: a
    // station working in it would go on writing into a file without a name.
    std::optional<dao::ExclusiveUse> remplacee;
    if (QFileInfo::exists(nomCopie)) {
        if (!d.Remplacer || !d.Remplacer()) {
            r.issue = Issue::NonRemplacee;
            return r;
        }
        try {
            // The last backup may have other names (a folder kept as hard-link snapshots): they
            // keep the old copy, as meant, unless a station has it open under one of them.
            remplacee.emplace(nomCopie, QString(), dao::ExclusiveUse::Replaced::ByCopy);
        } catch (const dao::Error& e) {
            r.issue = Issue::Echec;
            r.Message = TexteNumero(e);
            return r;
        }
        if (!QFile::remove(nomCopie)) {
            r.issue = Issue::Echec;
            r.Message = dao::ErrorText(3045, {nomCopie});
            return r;
        }
    }
    // The moment of the backup: the source file copied whole under a shared lock, which holds
    // every writer back for the few milliseconds of a file copy only; the row-by-row copy then
    // reads that moment at leisure while the stations go on writing.
    try {
        dao::Snapshot instantane(src, nomCopie);
        src.Close();
        const QString motPasse = r.MotPasse;
        dao::Database lu = instantane.Open();
        dao::NewDatabase nouvelle(nomCopie,
                                  motPasse.isEmpty() ? QString() : QStringLiteral(";pwd=") + motPasse);
        dao::Database& db = nouvelle.Db();
        db.BeginTrans();
        CreationBase(lu, db, d);
        Statut(d, QStringLiteral("Table des Tables"));
        QStringList tables = TablesCopiees();
        if (lu.HasTable(QStringLiteral("QuiQuoi"))) tables << QStringLiteral("QuiQuoi");
        int commencees = 0;
        for (const QString& table : tables) {
            if (d.Tables) d.Tables(++commencees);
            QString avertissement;
            try {
                avertissement = ModTransfert::ChargeTable(lu, db, table, nullptr, d.Progression);
            } catch (const dao::Error& e) {
                avertissement = TexteNumero(e);
            }
            if (!avertissement.isEmpty())
                r.Avertissements << avertissement << QStringLiteral("Erreur copie table : ") + table;
        }
        db.CommitTrans();
        lu.Close();
        nouvelle.Place().Close();
        dao::SyncFolder(QFileInfo(nomCopie).absolutePath());
    } catch (const ModTransfert::Annulation&) {
        r.issue = Issue::Echec;
        r.Message = QStringLiteral("Copie interrompue");
        return r;
    } catch (const dao::Error& e) {
        r.issue = Issue::Echec;
        r.Message = TexteNumero(e);
        return r;
    }
    r.issue = Issue::Faite;
    Statut(d,
           QStringLiteral("Fin du transfert de la base de donnée a ") + Heure(QDateTime::currentDateTime()));
    return r;
}

} // namespace ModBaseSaver
