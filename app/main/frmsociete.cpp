/*
 * Asks for a club name and creates or renames the club. Montre loads the state, runs the dialog
 * modally and returns Resultat, which CmdOK_Click fills. A dialog closed without saving returns an
 * empty result, so the outcome is read from that result and not from an accept or reject code.
 */
#include "app/main/frmsociete.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/message.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ModVOLYRA;

frmSociete::frmSociete(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmSociete", QStringLiteral("Maintenance Société"), 5355, 1620);
    f.Ajoute<QLabel>("Label1", 120, 180, 615, 255, QStringLiteral("Nom"));
    TxtNom = f.Ajoute<QLineEdit>("TxtNom", 840, 120, 4335, 315);
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 1680, 720, 1575, 435, QStringLiteral("Ok"));
    CmdClose = f.Ajoute<QPushButton>("CmdClose", 3600, 720, 1575, 435, QStringLiteral("Fermer"));
    CmdOk->setDefault(true);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

SocieteEnregistree frmSociete::Montre(bool creation, long nsoc, const QString& nom) {
    Creation = creation;
    NSoc = nsoc;
    NomCharge = creation ? QString() : nom;
    TxtNom->setText(NomCharge);
    // Cleared at each opening, so that a dialog shown again and then cancelled does not return the
    // previous result.
    Resultat = {};
    // Club 1 stands for "no club": its name cannot change.
    const bool modifiable = creation || nsoc != 1;
    TxtNom->setEnabled(modifiable);
    CmdOk->setEnabled(modifiable);
    exec();
    return Resultat;
}

void frmSociete::CmdOK_Click() {
    // An empty text means the name is accepted; otherwise it is the reason shown, and the dialog
    // stays open.
    const QString refus = VolyraMain::RefusNomSociete(TxtNom->text());
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    const QString titre = QStringLiteral("frmSociete.CmdOk_Click");
    QString avis;
    const bool fait = Garde(
        titre,
        [&] {
            Resultat = Creation ? VolyraMain::CreeSociete(TxtNom->text())
                                : VolyraMain::RenommeSociete(NSoc, NomCharge, TxtNom->text(), &avis);
            return true;
        },
        Reprise::Permise, DemandeMessage(titre));
    if (!fait) {
        Resultat = {};
        return; // the dialog stays open, nothing saved
    }
    // Another station's name kept, or the club it deleted (nothing saved): told, then closed.
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    if (Resultat.existait) ModVOLYRA::Message(QStringLiteral("Société existe déja"));
    // A club number of 0 means nothing was saved. The messages above come first, while the dialog
    // is still open.
    if (Resultat.nsoc == 0)
        reject();
    else
        accept();
}
