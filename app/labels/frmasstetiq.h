#pragma once
// frmAsstEtiq "Gestion modèle Etiquette": creates or changes a label sheet model (table Etiq),
// checked against the printer's page. The figures, the sketch, the check and the writing are
// gestion_modele.h's.
#include "app/labels/gestion_modele.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class BarreEtat;
}

namespace Voly_Eti {

// Shows the editor modal on the model `code` (empty: a new model). The code of the model saved
// last ("&OK" or "Appliquer"), none when nothing was saved.
std::optional<QString> EditeModele(QWidget* parent, dao::Database& db, const QString& code);
// "Création nouveau modèle": a new model that starts with the sizes, name and code of the model
// `depuis` (the current one; none when it is not found), the code box open for a new code.
std::optional<QString> CreeModele(QWidget* parent, dao::Database& db, const QString& depuis);
// A code typed in the model choice that names no model, answered "Création nouveau modèle": the
// editor on a new, empty model with that code.
std::optional<QString> NouveauModele(QWidget* parent, dao::Database& db, const QString& code);

} // namespace Voly_Eti

class frmAsstEtiq : public QDialog {
    Q_OBJECT
public:
    // `codeEti` is the label window's current model; the printer's page in twips.
    frmAsstEtiq(QWidget* parent, dao::Database& db, const QString& codeEti, double largeurPage,
                double hauteurPage);

    QLabel* LblPrint = nullptr;
    QLineEdit *TxtCode = nullptr, *TxtNom = nullptr, *TxtHaut = nullptr, *TxtLar = nullptr;
    QLineEdit *TxtNbrLar = nullptr, *TxtNbrHaut = nullptr, *TxtEspLar = nullptr, *TxtEspHaut = nullptr;
    QLineEdit *TxtMarGauche = nullptr, *TxtMarHaut = nullptr;
    QLabel *LblHauteur = nullptr, *LblLargeur = nullptr;
    QWidget* Pic1 = nullptr;
    ui::BarreEtat* Stb = nullptr;
    QPushButton *CmdOK1 = nullptr, *CmdApplic = nullptr, *CmdAnn1 = nullptr;

    int PageHaut = 0, PageLarg = 0, Echelle = 0;

    void InitNouveauModele(const QString& codeModele);
    // The boxes from the model (nothing when there is none).
    void Charge_Etiquette(const std::optional<Voly_Eti::Modele>& m);
    // "Modification modèle": the boxes from the model as stored, the code box closed; the saves
    // write back over it only what is typed here.
    void Modification(const std::optional<Voly_Eti::ModeleCharge>& c);
    void DesinePage();
    void Calcul_Marges();
    void Active_Grille(bool actif);
    bool Enregistre_Modele();

    void CmdOK1_Click();
    void CmdApplic_Click();
    void CmdAnn1_Click();

    // The code of the model saved last, none when nothing was saved.
    std::optional<QString> CodeEnregistre() const { return enregistre_; }
    // The sizes the sketch draws.
    Voly_Eti::Modele Figure() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void dessine();
    void Form_Load(const QString& codeEti, double largeurPage, double hauteurPage);

    dao::Database& db_;
    double largeurPage_ = 0, hauteurPage_ = 0; // twips
    std::optional<QString> enregistre_;
    // The model as stored at the load or the last save, once there is one.
    std::optional<Voly_Eti::ModeleCharge> charge_;
};
