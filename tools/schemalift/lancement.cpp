#include "tools/schemalift/lancement.h"

#include "core/common/gestionerr.h"
#include "schema/version.h"
#include "tools/schemalift/cadre.h"
#include "tools/schemalift/fichiers.h"
#include "tools/schemalift/steps/etapes.h"

#include <QFile>

namespace schemalift {

void MAJ_Version(dao::Database& db, Journal& journal, int version) {
    journal.Message(QStringLiteral("Mise à jour Version ") + QString::number(version));
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek("=", schema::VersionRowPos, schema::VersionRowArg);
    if (rs.NoMatch()) {
        journal.Message(QStringLiteral("Création Version "));
        rs.AddNew();
        rs.SetValue(QStringLiteral("Pos"), schema::VersionRowPos);
        rs.SetValue(QStringLiteral("Arg"), schema::VersionRowArg);
        rs.SetValue(QStringLiteral("Txt"), schema::VersionRowText);
        rs.SetValue(QStringLiteral("ON"), false);
    } else {
        journal.Message(QStringLiteral("Passage version %1 vers version %2")
                            .arg(rs.Value(QStringLiteral("Nbr")).toDouble())
                            .arg(version));
        rs.Edit();
    }
    rs.SetValue(QStringLiteral("Nbr"), version);
    rs.Update();
    rs.Close();
    if (!db.HasProperty(schema::VersionPropertyName))
        db.CreateProperty(schema::VersionPropertyName, dao::dbLong, 0);
    db.SetProperty(schema::VersionPropertyName, version / 100 * 10 + version % 100);
}

void VersionAccess(dao::Database& db, const QString& chemin, Journal& journal) {
    const QString format = db.GetProperty(QStringLiteral("Version")).toString();
    bool ok = false;
    const double v = format.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    if (ok && v * 10 >= 30) return;
    journal.Message(QStringLiteral("Compactage Base de donnée en Version 3.0"));
    db.Close();
    Compacter_BD(chemin, 30);
    db = dao::DBEngine::OpenDatabase(chemin, true);
}

void Lancement::Verrouille(const QString& nomBase) {
    Libere();
    nomBase_ = nomBase;
    verrou_ = std::make_unique<dao::ExclusiveUse>(nomBase);
}

void Lancement::Sauvegarde(const QString& cible) {
    if (!verrou_) throw dao::Error(3356, QStringLiteral("La base n'est pas réservée"));
    CopieFichier(nomBase_, cible);
}

void Lancement::Libere() {
    verrou_.reset();
}

bool Lancement::Echoue(const QString& raison) {
    raison_ = raison;
    journal_.Message(QStringLiteral("Mise à niveau abandonnée : ") + raison);
    journal_.Message(QStringLiteral("La base de donnée d'origine n'a pas été modifiée"));
    return false;
}

QString TexteIncomplet(const Atteinte& a) {
    const QString manque =
        QStringLiteral("La modification %1 n'a pas été faite : ").arg(AfficheVersion(a.manquante));
    return manque + QStringLiteral("la base de donnée est enregistrée en version %1, et non %2.")
                        .arg(AfficheVersion(a.version), AfficheVersion(VersionsDesCases().back()));
}

bool Lancement::Execute(const Cases& cases) {
    raison_.clear();
    arrivee_ = {};
    journal_.Message(QStringLiteral("Ouvre base de donnée (en mode exclusif) ") + nomBase_);
    if (!verrou_) return Echoue(QStringLiteral("la base n'est pas réservée pour ce programme"));
    // Every step that would run must exist before anything is done.
    for (int i = 0; i <= NbrVersion; ++i)
        if (cases[i] && !ProcedureEtape(VersionsDesCases()[i]))
            return Echoue(QStringLiteral("la modification %1 n'est pas disponible dans ce programme")
                              .arg(AfficheVersion(VersionsDesCases()[i])));
    // The working copy, held for the whole run so that no start-up clean-up takes it: the show
    // copied by the connection of this run's sole use into a file the run made, and worked on
    // through the engine's hold of that very file, never reopened by its name (another account
    // of the show's folder may put a link there). Made by the layer's compaction, it is of the
    // current format whatever the show's, as VersionAccess would make it.
    std::unique_ptr<dao::NewDatabase> travail;
    auto abandonne = [&](QString raison) {
        if (travail) {
            dao::Database& db = travail->Db();
            while (db.isOpen() && db.TransactionDepth() > 0) db.Rollback();
            // Another file put in place of the working copy is the reason, whatever a step met.
            try {
                travail->Check();
            } catch (const dao::Error& e) {
                raison = QStringLiteral("Erreur %1 %2").arg(e.Number()).arg(e.Description());
            }
            travail.reset(); // the working copy goes with it
        }
        return Echoue(raison);
    };
    try {
        {
            dao::Database show = dao::DBEngine::OpenDatabase(nomBase_, true);
            travail = std::make_unique<dao::NewDatabase>(show, nomBase_);
        }
        dao::Database& db = travail->Db();
        // What the database needed, read from it under the lock: the version written follows
        // from it, whatever the window was shown.
        const Detection avant = Detecte(db);
        journal_.Message(QStringLiteral("Version actuel = ") + AfficheVersion(avant.version));
        for (int i = 0; i <= NbrVersion; ++i) {
            if (!cases[i]) continue;
            const int version = VersionsDesCases()[i];
            Cadre cadre(db, journal_, version);
            db.BeginTrans();
            try {
                ProcedureEtape(version)(cadre);
            } catch (...) {
                const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
                cadre.Echec(QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
            }
            if (!cadre.Reussi()) {
                db.Rollback();
                return abandonne(QStringLiteral("la modification %1 a échoué (%2)")
                                     .arg(AfficheVersion(version), cadre.Echecs().first()));
            }
            db.CommitTrans();
        }
        const Atteinte atteinte = VersionAtteinte(avant, cases);
        if (atteinte.manquante != 0) journal_.Message(TexteIncomplet(atteinte));
        {
            dao::Transaction t(db);
            MAJ_Version(db, journal_, atteinte.version);
            t.Commit();
        }
        journal_.Message(QStringLiteral("Fermeture base de donnée"));
        RemplaceFichier(*travail, nomBase_);
        travail.reset();
        arrivee_ = atteinte;
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        return abandonne(QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
    }
    return true;
}

} // namespace schemalift
