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

namespace VolyraMain {

namespace {

constexpr int kLongueurNom = 50;

void ouvreSociete() {
    if (!RsSociete.isOpen()) RsSociete = Db.OpenRecordset(QStringLiteral("Societe"), dao::dbOpenTable);
}

// The row being edited saved, or given up when the store refuses it.
void enregistre() {
    try {
        RsSociete.Update();
    } catch (...) {
        RsSociete.CancelUpdate();
        throw;
    }
}

} // namespace

QString RefusNomSociete(const QString& nom) {
    const QString n = nom.trimmed();
    if (n.size() < 3) return QStringLiteral("Nom société obligatoire");
    if (n.size() > kLongueurNom)
        return QStringLiteral("Nom société trop long : %1 caractères au plus").arg(kLongueurNom);
    return {};
}

SocieteEnregistree CreeSociete(const QString& nom) {
    const QString n = nom.trimmed();
    ouvreSociete();
    RsSociete.SetIndex(QStringLiteral("NomSoc"));
    RsSociete.Seek(QStringLiteral("="), n);
    if (!RsSociete.NoMatch())
        return {RsSociete.Value(QStringLiteral("NSoc")).toLongLong(),
                RsSociete.Value(QStringLiteral("NomSoc")).toString(), true};
    RsSociete.AddNew();
    const long nsoc = RsSociete.Value(QStringLiteral("NSoc")).toLongLong();
    RsSociete.SetValue(QStringLiteral("NomSoc"), n);
    enregistre();
    return {nsoc, n, false};
}

SocieteEnregistree RenommeSociete(long nsoc, const QString& nom) {
    const QString n = nom.trimmed();
    ouvreSociete();
    RsSociete.SetIndex(QStringLiteral("NomSoc"));
    RsSociete.Seek(QStringLiteral("="), n);
    if (!RsSociete.NoMatch() && RsSociete.Value(QStringLiteral("NSoc")).toLongLong() != nsoc)
        throw ModGestionErr::Erreur(3022,
                                    QStringLiteral("Une autre société porte déjà le nom « %1 »").arg(n));
    RsSociete.SetIndex(QStringLiteral("NSoc"));
    RsSociete.Seek(QStringLiteral("="), static_cast<qlonglong>(nsoc));
    if (RsSociete.NoMatch()) dao::Raise(3021);
    RsSociete.Edit();
    RsSociete.SetValue(QStringLiteral("NomSoc"), n);
    enregistre();
    return {nsoc, n, false};
}

} // namespace VolyraMain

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
    TxtNom->setText(creation ? QString() : nom);
    Resultat = {};
    // Club 1 stands for "no club": its name cannot change.
    const bool modifiable = creation || nsoc != 1;
    TxtNom->setEnabled(modifiable);
    CmdOk->setEnabled(modifiable);
    exec();
    return Resultat;
}

void frmSociete::CmdOK_Click() {
    const QString refus = VolyraMain::RefusNomSociete(TxtNom->text());
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    const QString titre = QStringLiteral("frmSociete.CmdOk_Click");
    const bool fait = Garde(
        titre,
        [&] {
            Resultat = Creation ? VolyraMain::CreeSociete(TxtNom->text())
                                : VolyraMain::RenommeSociete(NSoc, TxtNom->text());
            return true;
        },
        Reprise::Permise, DemandeMessage(titre));
    if (!fait) {
        Resultat = {};
        return; // the dialog stays open, nothing saved
    }
    if (Resultat.existait) ModVOLYRA::Message(QStringLiteral("Société existe déja"));
    accept();
}
