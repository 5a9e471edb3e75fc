/*
 * Collects sender, subject, text, wait and attachment for one mail to a list of recipients, then
 * queues it through AjouteMails and starts the mail program. The constructor fills the boxes from
 * the settings stored under RacinePrm and counts the valid recipients. CmdOk_Click asks its
 * questions first, while nothing is changed yet, then saves the settings, queues the mails and
 * calls the mail program. lus_ links the two: it holds the settings as loaded, and the save
 * compares the boxes with it.
 */
#include "app/breeders/frmmaileleveur.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace VolyraBreeders;

namespace {
bool question(const QString& texte) {
    return ModVOLYRA::Message(texte, ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
}
} // namespace

frmMailEleveur::frmMailEleveur(const QString& racine, Destinataires liste, QWidget* parent)
    : QDialog(parent), RacinePrm(racine), liste_(std::move(liste)) {
    ui::Forme f(this);
    f.Fenetre("frmMailEleveur", QStringLiteral("Parametrage mail éleveur"), 9000, 7000);
    f.Ajoute<QLabel>("LblExped", 120, 200, 1600, 285, QStringLiteral("Votre adresse"));
    TxtExped = f.Ajoute<QLineEdit>("TxtExped", 1800, 200, 6900, 285);
    f.Ajoute<QLabel>("LblFile", 120, 600, 1600, 285, QStringLiteral("Piéce jointe :"));
    TxtFile = f.Ajoute<QLineEdit>("TxtFile", 1800, 600, 4800, 285);
    CmdAdd = f.Ajoute<QPushButton>("CmdAdd", 6700, 580, 2000, 330, QStringLiteral("Cherche pièce jointe"));
    f.Ajoute<QLabel>("LblSujet", 120, 1000, 1600, 285, QStringLiteral("Sujet :"));
    TxtSujet = f.Ajoute<QLineEdit>("TxtSujet", 1800, 1000, 6900, 285);
    f.Ajoute<QLabel>("LblMail", 120, 1400, 1600, 285, QStringLiteral("Texte Mail"));
    TxtMail = f.Ajoute<QPlainTextEdit>("TxtMail", 120, 1700, 8600, 3500);
    HsTempo = f.Ajoute<QScrollBar>("HsTempo", 120, 5350, 4000, 255);
    HsTempo->setOrientation(Qt::Horizontal);
    // The range must be set before the value is loaded: a QScrollBar starts with a maximum of 99
    // and would cut a stored wait of 120 down to that.
    HsTempo->setRange(30, 180);
    HsTempo->setSingleStep(30);
    HsTempo->setPageStep(30);
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 4800, 5300, 1700, 450, QStringLiteral("OK"));
    CmdAnn = f.Ajoute<QPushButton>("CmdAnn", 6800, 5300, 1700, 450, QStringLiteral("Annuler"));
    Stb1 = f.Ajoute<ui::BarreEtat>("Stb1", 0, 6000, 9000, 330);
    connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, &QDialog::reject);

    ModVOLYRA::Garde(QStringLiteral("frmMailEleveur.Form_Load"), [this] {
        lus_ = LitParametresMail(RacinePrm);
        TxtExped->setText(lus_.Expediteur);
        TxtSujet->setText(lus_.Sujet);
        TxtMail->setPlainText(lus_.Texte);
        HsTempo->setValue(lus_.Attente);
        // What the OK compares with: the boxes' own form of the texts.
        lus_.Expediteur = TxtExped->text();
        lus_.Sujet = TxtSujet->text();
        // The box gives its lines back separated by a bare line feed, while the default text holds
        // carriage return plus line feed. Compared with the text as read, an untouched mail would
        // pass for an edited one.
        lus_.Texte = TxtMail->toPlainText();
    });
    // The count uses the same Valide test as AjouteMails, so the number shown and confirmed is the
    // number of mails that will be tried, not the length of the list.
    NbrMail = 0;
    if (liste_.empty()) {
        CmdOk->setEnabled(false);
        Stb1->showMessage(QStringLiteral("Il n'y a aucun mail à envoyer"));
        return;
    }
    for (const Destinataire& d : liste_)
        if (d.Valide()) ++NbrMail;
    Stb1->showMessage(QString::number(NbrMail) + QStringLiteral(" mails à envoyer"));
}

void frmMailEleveur::Ouvre(QWidget* parent, const QString& racine, Destinataires liste,
                           const QString& legende) {
    // The window lives on the stack and exec returns only once it is closed, so the list moved
    // into it lasts for the whole sending.
    frmMailEleveur f(racine, std::move(liste), parent);
    if (!legende.isEmpty()) f.setWindowTitle(legende);
    f.exec();
}

void frmMailEleveur::CmdAdd_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Choix piece jointe");
    r.initDir = MonDossierVoly;
    r.filter = QStringLiteral(
        "Fichier Texte (*.Txt)|*.Txt|Fichier Word (*.Doc*)|*.Doc*|Tous les fichiers (*.*)|*.*");
    QString chemin;
    const bool choisi = ui::dialogs().OpenFile(r, chemin);
    // Cancelling the dialog, or naming a file that is not there, empties the box: an attachment
    // chosen earlier is dropped too.
    TxtFile->setText(choisi && ModFonction::FichierExiste(chemin) ? chemin : QString());
}

void frmMailEleveur::CmdOk_Click() {
    // A path under four characters counts as no attachment chosen. A yes here only leads on to the
    // existence test below.
    if (TxtFile->text().size() < 4 &&
        !question(QStringLiteral("Vous n'avez pas choisi de pièce jointe, voulez vous continuer")))
        return;
    if (!ModFonction::FichierExiste(TxtFile->text())) {
        if (!question(QStringLiteral("La pièce jointe n'existe pas, voulez vous continuer"))) return;
        // The box is read again when the mails are queued, so it is emptied here to keep the path
        // of an absent file out of them.
        TxtFile->clear();
    } else if (QFileInfo(TxtFile->text()).size() > 512000 &&
               !question(QStringLiteral(
                   "La taille de la pièce jointe est supérieur à 500ko, voulez vous continuer"))) {
        return;
    }
    if (!question(QStringLiteral("Confirmez vous l'envoi de %1 mail(s)").arg(NbrMail))) return;
    ui::Sablier sablier;
    // The boxes are read once, so the settings saved and the mails queued carry the same values.
    ParametresMail p{TxtExped->text(), TxtSujet->text(), TxtMail->toPlainText(), HsTempo->value()};
    int ajoutes = 0;
    // The count stays 0 unless AjouteMails returns, so the mail program is not called after a step
    // that failed before that.
    const bool ok = ModGestionErr::Etapes(QStringLiteral("frmMailEleveur.CmdOk_Click"),
                                          {[&] {
                                               const QString avis = EcritParametresMail(RacinePrm, lus_, p);
                                               if (!avis.isEmpty()) ModVOLYRA::Message(avis);
                                           },
                                           [&] { ajoutes = AjouteMails(liste_, p, TxtFile->text()); }});
    if (ok && ajoutes > 0) {
        ModPostRunner2::SansAttente = -1;
        // One call serves all the mails queued above. When it fails, the addresses listed are
        // those of every valid recipient.
        if (!ModPostRunner2::CallPostRunner()) {
            // The user must know which breeders got nothing.
            QStringList adresses;
            for (const Destinataire& d : liste_)
                if (d.Valide()) adresses << d.Mail;
            ModVOLYRA::Message(QStringLiteral("Erreur Appel PostRunner3\r\n\r\nMails non envoyés :\r\n") +
                               adresses.join(QStringLiteral("\r\n")));
        }
    }
    ui::PointeurNormal();
    // A no to a question leaves the window open with its entries; once the sending has been
    // confirmed, it closes even when a step reported failure.
    accept();
}
