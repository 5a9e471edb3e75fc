/*
 * Adds a club to table Societe or renames one, and carries the change into the combo box handed
 * over by the caller, whose items hold the club number as data. The caller sets Creation and NSoc
 * between construction and display; showEvent and CmdOk_Click both depend on them. The table is
 * written before the combo, so a failed write leaves the list as it was.
 */
#include "app/breeders/frmsociete.h"

#include "core/app/etat.h"
#include "core/app/message.h"
#include "core/common/gestionerr.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

frmSociete::frmSociete(QComboBox* liste, QWidget* parent) : QDialog(parent), liste_(liste) {
    ui::Forme f(this);
    f.Fenetre("frmSociete", QStringLiteral("Maintenance Société"), 5000, 1900);
    TxtNom = f.Ajoute<QLineEdit>("TxtNom", 240, 240, 4400, 315);
    TxtNom->setMaxLength(50);
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 1200, 800, 1400, 450, QStringLiteral("Ok"));
    CmdFermer = f.Ajoute<QPushButton>("CmdFermer", 2800, 800, 1400, 450, QStringLiteral("Fermer"));
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, &QDialog::reject);
}

// The lock is decided here and not in the constructor because Creation and NSoc get their values
// after it. Both controls are set either way, so showing the window again for another club unlocks
// them.
void frmSociete::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The no-club row keeps its name.
    const bool verrou = !Creation && NSoc == 1;
    TxtNom->setEnabled(!verrou);
    CmdOk->setEnabled(!verrou);
}

void frmSociete::CmdOk_Click() {
    using ModVOLYRA::Db;
    const QString nom = TxtNom->text().trimmed();
    // The length is taken after trimming: "AB " counts as two characters and is refused, and the
    // window stays open.
    if (nom.size() < 3) {
        ui::dialogs().MsgBox(QStringLiteral("Nom société obligatoire"), ui::vbOKOnly,
                             ModVOLYRA::TitreApplication());
        return;
    }
    try {
        if (Creation) {
            const QVariant existe =
                Db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {nom});
            if (!existe.isNull()) {
                ui::dialogs().MsgBox(QStringLiteral("Société existe déja"), ui::vbOKOnly,
                                     ModVOLYRA::TitreApplication());
                // A name already stored is no failure: the existing club is selected and the
                // window closes as accepted, without an insert.
                liste_->setCurrentIndex(liste_->findData(existe));
                accept();
                return;
            }
            dao::Transaction t(Db, true);
            Db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES (?)"), {nom}, dao::dbFailOnError);
            // The insert names no number, so the one the database gave is read back by name.
            const int n =
                Db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {nom}).toInt();
            t.Commit();
            liste_->addItem(nom, n);
            liste_->model()->sort(0);
            // Sorting moves the rows, so the new club is found again by its number and not by the
            // position where it was added.
            liste_->setCurrentIndex(liste_->findData(n));
        } else {
            Db.Execute(QStringLiteral("UPDATE Societe SET NomSoc = ? WHERE NSoc = ?"), {nom, NSoc},
                       dao::dbFailOnError);
            const int i = liste_->findData(NSoc);
            // findData gives -1 for a club that is not in the list; then only the table is
            // changed.
            if (i >= 0) liste_->setItemText(i, nom);
        }
        accept();
    } catch (...) {
        const auto e = ModGestionErr::ErreurCourante();
        ModVOLYRA::RepMsg(QStringLiteral("Erreur N° %1\n%2\n%3").arg(e.Number).arg(e.Description, e.Source),
                          QStringLiteral("frmSociete.CmdOk_Click"), ui::MessageAbandonnerReessayer);
    }
}
