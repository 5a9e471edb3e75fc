#pragma once
// Voly_Lvt "Liste Cages à Vendre": the layout designer of the cages-for-sale pages (eight fields
// on a half-scale preview, moved with the mouse, given a font, ticked, with their constants, the
// spacing between the two copies, the top and bottom texts) and the two print runs, designed
// pages or plain list, of the cages offered between two numbers. The rules are in pages.h.
#include "app/lists/pages.h"

#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class BarreEtat;
}

class Voly_Lvt : public QWidget {
    Q_OBJECT
public:
    explicit Voly_Lvt(QWidget* parent = nullptr);

    QMenuBar* Menus = nullptr;
    QMenu* MnuEti = nullptr;
    QAction *MnuEtiTexte = nullptr, *MnuEtiSave = nullptr, *MnuEtiLancer = nullptr, *MnuPrintListe = nullptr;
    QWidget* Client = nullptr; // the form's inner area, below the menu
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, VolyraLists::NbrChamps> ChkAff{};
    std::array<QLineEdit*, VolyraLists::NbrChamps> TxtCnt{};
    QLineEdit *TxtNDeb = nullptr, *TxtNFin = nullptr, *TxtEsp = nullptr;
    QWidget* Pic = nullptr;
    std::array<QLabel*, VolyraLists::NbrChamps> Lbl1{};
    QGroupBox* FrameTxt = nullptr;
    QPlainTextEdit *TxtDeb = nullptr, *TxtFin = nullptr;
    QPushButton *CmdTxtAnn = nullptr, *CmdTxtOK = nullptr, *Cmdfermer = nullptr, *CmdQuit = nullptr;
    ui::BarreEtat* Stb = nullptr;

    // The window's state: the sample or current values, and each loaded field's layout (font,
    // size, colour and position; Aff and Constante are taken from the boxes).
    std::array<QVariant, VolyraLists::NbrChamps> ValeurChamp;
    VolyraLists::MiseEnPage Champs;
    float DepartX = 0, DepartY = 0;
    bool Modifie = false;

    // "Page": one designed sheet per cage; any other mode the plain list.
    void ImpressionListe(const QString& mode);
    void MnuEtiTexte_Click();
    void MnuEtiSave_Click();
    void CmdTxtOK_Click();
    void CmdTxtAnn_Click();
    void ChkAff_Click(int n);
    void TxtCnt_Change(int n);
    // A change of font of field n, as the font dialog returns it.
    void ChangePolice(int n);
    // The spacing box left: the preview sized again.
    void TxtEsp_LostFocus();
    // The layout as the boxes show it now, saved or not.
    VolyraLists::PageVente PageCourante() const;
    double Espace() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void dessine();
    void charge();
    void taillePreview();
    void appliquePolice(int n);
    void legende(int n, const QString& valeur);
    void indicePosition(const QLabel* l);
    int champDe(const QObject* o) const;
    QString espaceLu_;
    // The top and bottom texts as their boxes showed them at the load or the last OK.
    void montreTextes();
    ModVOLYRA::TexteCharge texteDebut_, texteFin_;
    // N°/ESPACE and the layout rows as loaded or last saved: a save writes only what was changed
    // here since.
    ModVOLYRA::ReglagesCharges espace_;
    VolyraLists::MiseEnPageChargee chargee_;
};
