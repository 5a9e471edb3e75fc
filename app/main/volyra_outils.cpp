// The entries of the main window that start the tool programs and the outside programs, and the
// about box.
#include "app/main/envoibase.h"
#include "app/main/navigation.h"
#include "app/main/outils.h"
#include "app/main/voly_abo.h"
#include "app/main/volyra.h"
#include "core/app/documents.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/ouverture.h"
#include "core/app/saisie.h"
#include "core/app/systeme.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/common/shelldoc.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QPointer>

using namespace ModVOLYRA;

namespace {

const QString kAucun = QStringLiteral("AUCUN");

void introuvable(const QString& chemin) {
    ModVOLYRA::Message(QStringLiteral("Module non trouvé\n") + chemin);
}

// Text for the log and the messages only. The arguments are joined by spaces without quotes, so
// "Journal.exe" with "a b.mdb" reads as three words; programs are started from the separate list
// instead.
QString ligneDeCommande(const QString& chemin, const QStringList& arguments) {
    return arguments.isEmpty() ? chemin : chemin + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

} // namespace

// Turns the false of StartProgram into error 53, so that the Garde or Etapes around the call
// handles a failed start like any other error.
void VOLYRA::lance(const QString& chemin, const QStringList& arguments) {
    QString erreur;
    if (!shell::StartProgram(chemin, arguments, &erreur)) throw ModGestionErr::Erreur(53, erreur);
}

// Resolves the menu index to a program, checks that it exists and may run, then starts it. The
// lines in l.journal are logged before the check, so they are kept even when the module is
// missing.
void VOLYRA::MnuModule_Click(int index) {
    const VolyraMain::Lancement l = VolyraMain::LancementModule(index);
    for (const QString& ligne : l.journal) ModGestionErr::EcritLog(ligne);
    // The messages name l.attendu, since l.chemin can be empty at this point.
    if (l.chemin.isEmpty() || !ModFonction::FichierExiste(l.chemin)) {
        ModGestionErr::EcritLog(QStringLiteral("Module n'existe pas ") + l.attendu);
        ModVOLYRA::Message(QStringLiteral("Module n'existe pas\n") + l.attendu);
        return;
    }
    const QString commande = ligneDeCommande(l.chemin, l.arguments);
    // Only second-generation modules need this check, and only where TestVersionOS answers true.
    // The refusal comes before the start, so no error dialog follows it.
    if (l.secondeGeneration && BasVersionOS::TestVersionOS() && !ModSecurite::EstAdministrateur()) {
        ModVOLYRA::Message(
            QStringLiteral("Impossible de lancer ce module si vous n'etes pas en mode Administrateur"));
        return;
    }
    // This local result hides the member function of the same name, hence the this-> in the
    // lambda. When the step fails, the pointer is put back to normal and the method returns, so a
    // failed start of entry 9 does not end the program.
    const bool lance = ModGestionErr::Etapes(
        QStringLiteral(""), {[&] {
            ModGestionErr::EcritLog(QStringLiteral("Lance ") + commande);
            this->lance(l.chemin, l.arguments);
        }},
        ModGestionErr::DemandeGestionErreur(objectName() + QStringLiteral(".MnuModule_Click"), commande));
    if (!lance) {
        ui::PointeurNormal();
        return;
    }
    // The update program replaces this one: it ends right after the start.
    if (index == 9) FinProgramme();
}

void VOLYRA::MnuSite_Click() {
    const VolyraMain::Lancement l = VolyraMain::ProgrammeDuDossier(QStringLiteral("Volyra_IO.Exe"));
    // An empty path means that the program was not found; l.attendu still holds what was looked
    // for, to show to the user.
    if (l.chemin.isEmpty()) return introuvable(l.attendu);
    Garde(objectName() + QStringLiteral(".MnuSite_Click"), [&] { lance(l.chemin, {}); });
}

void VOLYRA::MnuModuleErrPostRunner_Click() {
    const VolyraMain::Lancement l = VolyraMain::ProgrammeDuDossier(QStringLiteral("PostSorter.exe"));
    if (l.chemin.isEmpty()) return introuvable(l.attendu);
    Garde(objectName() + QStringLiteral(".MnuModuleErrPostRunner_Click"), [&] { lance(l.chemin, {}); });
}

// PgmPostRunner is shared state and is corrected here: a path that exists is kept, otherwise
// FindProgram looks in the default folder, and failing that the default path is stored so that the
// message can name it. The second existence test then decides. A path found once is thus reused at
// the next call.
void VOLYRA::MnuModulePostRunner_Click() {
    using ModPostRunner2::PgmPostRunner;
    if (!ModFonction::FichierExiste(PgmPostRunner)) {
        const QString defaut = shell::FindProgram(ModFonction::AjouteBackslash(DossierProgramFiles) +
                                                      QStringLiteral("PostRunner3/"),
                                                  QStringLiteral("PostRunner3.Exe"));
        PgmPostRunner = defaut.isEmpty() ? ModFonction::AjouteBackslash(DossierProgramFiles) +
                                               QStringLiteral("PostRunner3/PostRunner3.Exe")
                                         : defaut;
    }
    if (!ModFonction::FichierExiste(PgmPostRunner)) return introuvable(PgmPostRunner);
    Garde(objectName() + QStringLiteral(".MnuModulePostRunner_Click"), [] {
        QString e;
        if (!shell::StartProgram(PgmPostRunner, {}, &e)) throw ModGestionErr::Erreur(53, e);
    });
}

void VOLYRA::MnuTeamViewer_Click() {
    QString erreur;
    // A failed start is written to the log only; the user gets no message, unlike the entries that
    // go through Garde.
    if (!shell::StartProgram(PgmTeamViewer, {}, &erreur))
        ModGestionErr::EcritLog(QStringLiteral("Erreur lancement ") + PgmTeamViewer +
                                QStringLiteral(" Err=53 ") + erreur);
}

void VOLYRA::MnuRegEdit_Click() {
    // The text is set in advance for the case where the search fails: the || then skips
    // StartProgram, which would otherwise be the one to fill it.
    QString erreur = QStringLiteral("Editeur de registre introuvable");
    const QString editeur = shell::FindOnPath(QStringLiteral("regedit"));
    if (editeur.isEmpty() || !shell::StartProgram(editeur, {}, &erreur))
        ModGestionErr::EcritLog(QStringLiteral("REGEDIT.EXE Erreur=53 ") + erreur);
}

void VOLYRA::MnuFicExcel_Click() {
    // The path and arguments are worked out once, before the loop, so Retry starts exactly the
    // same command again. Abort and Ignore both leave the method.
    const VolyraMain::Lancement l = VolyraMain::ProgrammeDuDossier(QStringLiteral("Journal.exe"), {NomBase});
    for (;;) {
        QString erreur;
        if (!l.chemin.isEmpty() && shell::StartProgram(l.chemin, l.arguments, &erreur)) return;
        if (l.chemin.isEmpty()) erreur = QStringLiteral("Fichier non trouvé");
        Reponse = ui::dialogs().MsgBox(QStringLiteral("Erreur N° 53\n") + erreur + QLatin1Char('\n') +
                                           ligneDeCommande(l.attendu, l.arguments),
                                       ui::vbAbortRetryIgnore, QStringLiteral("MnuFicExcel_Click"));
        if (Reponse != ui::vbRetry) {
            ui::PointeurNormal();
            return;
        }
    }
}

void VOLYRA::MnuAbout_Click() {
    // One box serves all calls. QPointer turns null when the box is destroyed, so the next call
    // builds a new one instead of using a dangling pointer. The box is not modal, and a box
    // already open is brought to the front.
    static QPointer<Voly_Abo> boite;
    if (!boite) boite = new Voly_Abo(this);
    boite->show();
    boite->raise();
    boite->activateWindow();
}

// --- sending the database by mail ---------------------------------------------------------------

QString VOLYRA::InfoBase() {
    return VolyraMain::InfoBase();
}

// All that can stop the sending without touching the database comes first: no database open, no
// support address, a refusal by the user, windows that stay open. From FermeBase onwards there is
// no return, so that each outcome reaches Init_Files and the database is reopened.
void VOLYRA::MnuSndBase_Click() {
    if (!BaseOuverte) return;
    const QString expediteur = ModVOLYRA::MailExpediteur(QString());
    const QString support = VolyraMain::AdresseSupport();
    if (support.isEmpty()) {
        ModVOLYRA::Message(
            QStringLiteral("Adresse du support non renseignée (clé MailSupport de Volyra.INI)"),
            ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // The whole show database leaves the station: only once the user has seen where it goes.
    if (ModVOLYRA::Message(QStringLiteral("Envoyer la base de donnée\r\n") + NomBase +
                               QStringLiteral("\r\nà ") + support + QStringLiteral(" ?"),
                           ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    if (!fermeFenetres(QStringLiteral("l'envoi de la base"))) return;
    ui::Sablier sablier;
    // The database is closed before ArchiveBase puts its file in the archive.
    FermeBase();
    EtatSansFichier();
    QString erreur;
    AfficheStatut(QStringLiteral("ZIP fichier"));
    if (VolyraMain::ArchiveBase(erreur)) {
        AfficheStatut(QStringLiteral("Envoi fichier par Mail"));
        ModGestionErr::EcritLog(QStringLiteral("Envoi base de donnée par Mail à ") + support);
        // The sender is checked before CommandeEnvoi, so an address that fails ControleMail sends
        // nothing. An archive failure skips both and shows the text that ArchiveBase left in
        // erreur.
        if (!ControleMail(expediteur)) {
            ModVOLYRA::Message(QStringLiteral("Le mail de l'expediteur n'est pas valide\n") + expediteur);
        } else if (!VolyraMain::CommandeEnvoi(expediteur, support)) {
            ModVOLYRA::Message(QStringLiteral("Erreur Appel PostRunner3"));
        }
    } else {
        ModVOLYRA::Message(erreur);
    }
    AfficheStatut(QStringLiteral("Fin envoi fichier par Mail"));
    ModGestionErr::EcritLog(QStringLiteral("Fin envoi fichier par Mail"));
    Init_Files();
    Etat(BaseOuverte);
}
