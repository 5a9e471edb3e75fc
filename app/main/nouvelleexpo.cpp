/*
 * Prepares the open database for a new show: empties the tables of the last one, clears the
 * breeders, buyers, judges, races and prizes the user chose, resets the counters, then compacts
 * the file and opens it again. InitialiseNouvelleExpo first collects the work as a list of steps,
 * then runs it through ModGestionErr::Etapes, whose callback settles each error. The exclusive use
 * of the database is taken before the first deletion and held until the compaction is over. The
 * run has its own log file, open from before the steps to the end.
 */
#include "app/main/nouvelleexpo.h"

#include "app/main/basefichier.h"
#include "core/app/compteurs.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/ouverture.h"
#include "core/app/tables.h"
#include "core/app/testlook.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/sidefile/output.h"
#include "platform/ui/dialogs.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <memory>
#include <vector>

using namespace ModVOLYRA;

namespace VolyraMain {

namespace {

const QString kTitre = QStringLiteral("VOLYRA.CmdLancer");

// An SQL step: its message, then the statement.
ModGestionErr::Etape Sql(QStatusBar* barre, const QString& message, const QString& sql) {
    // The texts are captured by value: the step runs after the caller's strings are gone.
    return [barre, message, sql] {
        MessageSave(message, barre);
        Db.Execute(sql);
    };
}

// A step that resets one counter row of Tables, named by pos and arg, through EcritTables with 0.
ModGestionErr::Etape Compteur(QStatusBar* barre, const QString& message, const QString& pos,
                              const QString& arg, const QString& txt) {
    return [=] {
        MessageSave(message, barre);
        EcritTables(pos, arg, txt, 0, false);
    };
}

// The closing of the lock database of this station, then its deletion while no other station
// holds it: a lock database in use elsewhere keeps its rows.
void SupprimeTestLook() {
    // The recordset is closed before the database it belongs to.
    if (RsLook.isOpen()) RsLook.Close();
    if (DbLook.isOpen()) DbLook.Close();
    try {
        // Serves as the test and as the lock: the constructor throws when another station has the
        // file, and the use is held while both files are removed. The journal goes too, so that
        // none is left beside a new database of the same name.
        dao::ExclusiveUse seul(NomTestLook);
        QFile::remove(NomTestLook);
        QFile::remove(NomTestLook + QStringLiteral("-journal"));
    } catch (const dao::Error& e) {
        // 3356 means in use elsewhere and is a normal case; any other error goes to the caller,
        // which logs it.
        if (e.Number() != 3356) throw;
        ModGestionErr::EcritLog(QStringLiteral("TestLook.Exp utilisé par un autre poste, conservé : ") +
                                NomTestLook);
    }
}

} // namespace

// No separator is added, so MonDossierJob has to end with one. The time goes down to the second: a
// run begun at 14:07:09 gets a name ending in _140709.TXT.
QString NomLogInit(const QDateTime& debut) {
    return MonDossierJob + QStringLiteral("Log_Init_Voly") +
           debut.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".TXT");
}

// Returns false when the file can't be opened; the caller goes on without it. The previous file is
// closed first, as a QFile has to be closed before it takes another name.
bool OuvreLogInit(const QString& chemin) {
    if (NumFichierMessage.isOpen()) NumFichierMessage.close();
    NumFichierMessage.setFileName(chemin);
    ModGestionErr::EcritLog(QStringLiteral("Ouvre fichier ") + chemin);
    // The job folder is shared: a link, a pipe or a folder under the name is neither followed nor
    // waited for; the run's messages then go to the program's log alone.
    sidefile::Found trouve = sidefile::Found::Missing;
    if (sidefile::OpenToWrite(NumFichierMessage, QIODevice::WriteOnly | QIODevice::Truncate, 0666, &trouve))
        return true;
    // Read at once, before another call can change it.
    const int err = errno;
    if (trouve == sidefile::Found::Other)
        sidefile::Tell(QFile::encodeName(chemin), "les messages de l'initialisation n'y sont pas écrits");
    else
        ModGestionErr::EcritLog(QStringLiteral("Impossible d'ouvrir ") + chemin + QStringLiteral(" : ") +
                                QString::fromLocal8Bit(std::strerror(err)));
    return false;
}

// The name is inserted twice, the second time after "les", so a plural fits.
QString TexteAvertissement(const QString& table) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("ATTENTION il n'est pas obligatoire d'effacer la table ") + table + crlf + crlf +
           crlf + QStringLiteral("Décochez cette case si vous ne voulez pas effacer les ") + table + crlf +
           crlf + crlf + QStringLiteral("Appuyez sur la touche F1 pour avoir plus d'aide") + crlf + crlf;
}

// Returns false when no database is open, when another station holds it, when it can't be opened
// again or when the user stops the steps. Steps already run before a stop are not undone here.
// After the steps it returns true, whatever the compaction or the lock database gives.
bool InitialiseNouvelleExpo(const ChoixInit& choix, QStatusBar* barre) {
    if (!BaseOuverte) return false;
    ui::Sablier sablier;
    // The run deletes rows and replaces the file: no other station may have the database open.
    FermeBase();
    // Held through a pointer so that reouvre can release it before the last opening.
    std::unique_ptr<dao::ExclusiveUse> seul;
    try {
        seul = std::make_unique<dao::ExclusiveUse>(NomBase);
    } catch (const dao::Error& e) {
        if (e.Number() != 3356) throw;
        ui::dialogs().MsgBox(
            QStringLiteral("La base de donnée ") + NomBase +
                QStringLiteral(" est ouverte sur un autre poste ou par un autre programme.\r\n"
                               "Fermez-la partout ailleurs avant l'initialisation."),
            ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Initialisation nouvelle Expo"));
        // The database was closed above; it is opened again so that the station can go on working.
        Init_Files();
        return false;
    }
    // Opened again under the exclusive use; opened once more without it at the end, so that the
    // station's own connection holds its place again.
    const auto reouvre = [&seul] {
        FermeBase();
        seul.reset();
        Init_Files();
    };
    Init_Files();
    if (!BaseOuverte) {
        reouvre();
        return false;
    }

    const QString chemin = NomLogInit(QDateTime::currentDateTime());
    OuvreLogInit(chemin);
    const auto fin = [] { NumFichierMessage.close(); };

    // Nothing is executed while the list is filled; the steps run in this order at the call of
    // Etapes.
    std::vector<ModGestionErr::Etape> etapes;
    etapes.push_back([barre] { MessageSave(QStringLiteral("Base de donnée : ") + NomBase, barre); });
    // These tables are emptied whatever the user chose.
    for (const char* table :
         {"GpeRes", "Ventes", "VenteEmballage", "InsDet", "InsEnt", "Bague", "Collections"}) {
        const QString t = QString::fromLatin1(table);
        etapes.push_back(Sql(barre, QStringLiteral("Efface Table ") + t, QStringLiteral("DELETE FROM ") + t));
    }
    if (choix.eleveurs && choix.acheteurs) {
        etapes.push_back(Sql(barre, QStringLiteral("Efface tous les Eleveurs/Acheteurs"),
                             QStringLiteral("DELETE FROM Eleveur")));
        // Numbering restarts only when the whole table is emptied; with a partial deletion the
        // rows left keep their numbers, so the counter stays.
        etapes.push_back([] {
            EcritTables(QStringLiteral("N°"), QStringLiteral("ELEVEUR"), QStringLiteral("DERNIER N° ELEVEUR"),
                        0, false);
        });
    } else if (choix.eleveurs) {
        // Yes is stored as -1, and an empty field counts as no. A row that is breeder only is
        // deleted; one with Eleveur -1 and Acheteur -1 stays as a buyer, its Eleveur set to 0. The
        // deletion has to come first: after the update no row would have Eleveur = -1 and nothing
        // would be deleted.
        etapes.push_back(
            Sql(barre, QStringLiteral("Efface Acheteur=Non/Eleveur=Oui"),
                QStringLiteral("DELETE FROM Eleveur WHERE COALESCE(Acheteur, 0) = 0 AND Eleveur = -1")));
        etapes.push_back(Sql(barre, QStringLiteral("Initialisation Eleveur.Eleveur=Non"),
                             QStringLiteral("UPDATE Eleveur SET Eleveur = 0 WHERE Eleveur = -1")));
    }
    // The mirror case, with the same order: buyers only are deleted, then those who are also
    // breeders lose the buyer mark.
    if (choix.acheteurs && !choix.eleveurs) {
        etapes.push_back(
            Sql(barre, QStringLiteral("Suppression Acheteur Oui/Eleveur Non"),
                QStringLiteral("DELETE FROM Eleveur WHERE Acheteur = -1 AND COALESCE(Eleveur, 0) = 0")));
        etapes.push_back(Sql(barre, QStringLiteral("Initialisation Eleveur.Acheteur=Non"),
                             QStringLiteral("UPDATE Eleveur SET Acheteur = 0 WHERE Acheteur = -1")));
    }
    // Needed only if rows can remain: with both choices the table is already empty.
    if (!choix.acheteurs || !choix.eleveurs)
        etapes.push_back(Sql(barre, QStringLiteral("Initialisation Eleveur.Prt=Non et Eleveur.Achat=Non"),
                             QStringLiteral("UPDATE Eleveur SET Prt = 0, Achat = 0")));
    if (choix.juges) {
        etapes.push_back(
            Sql(barre, QStringLiteral("Efface tous les Juge"), QStringLiteral("DELETE FROM Juge")));
    } else {
        // The ten five-digit assignment counters of every judge back to zero.
        etapes.push_back([barre] {
            MessageSave(QStringLiteral("Initialisation Juge!Nbr"), barre);
            // Ten counters of five digits make the 50 zeros.
            Db.Execute(QStringLiteral("UPDATE Juge SET Nbr = ?"), {QString(50, QLatin1Char('0'))});
        });
    }
    if (choix.animaux)
        etapes.push_back(
            Sql(barre, QStringLiteral("Efface tous les Animaux"), QStringLiteral("DELETE FROM Animaux")));
    if (choix.prixHonneur)
        etapes.push_back(Sql(barre, QStringLiteral("Efface tous les Prix d Honneur"),
                             QStringLiteral("DELETE FROM PrixH")));
    // Only the rows marked -1 go; the others under these three codes stay. The brackets are there
    // because On is an SQL keyword.
    etapes.push_back(Sql(barre, QStringLiteral("Initialisation Table TC/ME/DV"),
                         QStringLiteral("DELETE FROM Tables WHERE Pos IN ('TC', 'ME', 'DV') AND [On] = -1")));
    etapes.push_back(Sql(barre, QStringLiteral("Initialisation Recompense"),
                         QStringLiteral("DELETE FROM RecompenseV3 WHERE ASupprimer = -1")));
    etapes.push_back(Sql(barre, QStringLiteral("Initialisation Emballage"),
                         QStringLiteral("DELETE FROM Emballage WHERE ASupprimer = -1")));
    etapes.push_back(Compteur(barre, QStringLiteral("Initialisation Table N° CAGE"), QStringLiteral("N°"),
                              QStringLiteral("CAGE"), QStringLiteral("DERNIER N° CAGE")));
    etapes.push_back(Compteur(barre, QStringLiteral("Initialisation Table AV GPE"), QStringLiteral("AV"),
                              QStringLiteral("GPE"), QStringLiteral("Avancement GPE 0 = Rien")));
    etapes.push_back(Compteur(barre, QStringLiteral("Initialisation Table AV NCOLEC"), QStringLiteral("AV"),
                              QStringLiteral("NCOLLEC"), QStringLiteral("Numérotation Collection")));
    etapes.push_back(Compteur(barre, QStringLiteral("Initialisation Table AV NCOLEC"), QStringLiteral("AV"),
                              QStringLiteral("PCOLLEC"), QStringLiteral("Calcul point Collection")));
    // This row is deleted, not set to 0 as the counters above; when it is absent the step does
    // nothing.
    etapes.push_back([barre] {
        MessageSave(QStringLiteral("Initialisation Table AV N°"), barre);
        if (ChercheTables(QStringLiteral("AV"), QStringLiteral("N°"))) RsTables.Delete();
    });
    etapes.push_back([barre, choix] {
        MessageSave(QStringLiteral("Initialisation Table N° FACTURE"), barre);
        // The message is written before this test, so it appears even when the invoice number is
        // kept.
        if (!choix.numFacture) return;
        if (ChercheTables(QStringLiteral("N°"), QStringLiteral("FACTURE"))) {
            RsTables.Edit();
            RsTables.SetValue(QStringLiteral("Nbr"), 0);
            RsTables.Update();
        } else {
            // Without a row to edit, one is created, also starting from 0.
            CreeNumFacture(0);
        }
    });

    const bool complet = ModGestionErr::Etapes(kTitre, etapes, [barre](const ModGestionErr::InfoErreur& e) {
        // No current record: the run goes on right after the operation that failed.
        if (e.Number == 3021) return static_cast<int>(ui::vbIgnore);
        // An error between Edit and Update, as in the invoice step, leaves an edit pending. It is
        // dropped before the question, so that a retry starts again from Edit.
        if (RsTables.isOpen() && RsTables.GetEditMode() != dao::dbEditNone) RsTables.CancelUpdate();
        const int r = ModGestionErr::GestionErreur(e, kTitre, QString(), true);
        // The answer is noted among the run's messages; whatever is neither retry nor ignore
        // counts as a stop.
        MessageSave(r == ui::vbRetry    ? QStringLiteral("Reponse=Retry")
                    : r == ui::vbIgnore ? QStringLiteral("Reponse=Ignore")
                                        : QStringLiteral("Reponse=Abort"),
                    barre);
        return r;
    });
    if (!complet) {
        // The log is closed after the reopening, so it is still open for messages written
        // meanwhile.
        reouvre();
        fin();
        return false;
    }

    MessageSave(QStringLiteral("Compactage Table"), barre);
    // The file is compacted while closed, with the exclusive use still held, so no other station
    // can open it in between.
    FermeBase();
    AfficheDansBarre(barre, QStringLiteral("Compactage en Cours"));
    // The result is not used: the database has to be opened again in either case.
    ModGestionErr::Etapes(QStringLiteral("VOLYRA.MnuFicCompact"), {[] { CompacteFichier(NomBase); }});
    AfficheDansBarre(barre, QString());
    reouvre();
    MessageSave(QStringLiteral("Fin Initialisation Nouvelle expo"), barre);

    if (ModFonction::FichierExiste(NomTestLook)) {
        MessageSave(QStringLiteral("Suppression base de test verouillage"), barre);
        // The initialisation is already complete, so a failure here is logged and does not change
        // the result.
        try {
            SupprimeTestLook();
        } catch (...) {
            ModGestionErr::EcritLog(QStringLiteral("Suppression TestLook.Exp impossible : ") +
                                    ModGestionErr::ErreurCourante().Description);
        }
    }
    // Comes after the deletion, which closed this station's connection; it is opened again even
    // where the file was kept for another station.
    if (MultiUtilisateur) {
        MessageSave(QStringLiteral("Ouverture base de test verouillage"), barre);
        ModGestionErr::Etapes(kTitre, {[] { OuvreTestLook(); }});
    }
    fin();
    return true;
}

} // namespace VolyraMain
