#pragma once
// The field layout designer of the label window: the one-label preview at life size with its
// field labels, and the field list beside it (tick box and constant of each field). The window
// places the two widgets, loads a layout into them and reads the layout back to save or print it.
// The arithmetic is disposition.h's; the field dialog is frmdetailetiqu.h.
#include "app/labels/modeles.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class frmDetailEtiqu;
namespace ui {
class BarreEtat;
}

namespace Voly_Eti {

class Concepteur : public QObject {
    Q_OBJECT
public:
    // The preview and the field list are made as children of `parent`; `barre` (panel 1) takes
    // the designer's help and position texts.
    Concepteur(QWidget* parent, ui::BarreEtat* barre);

    QWidget* Apercu() const { return apercu_; }     // the preview `Pic`
    QWidget* ListeChamps() const { return liste_; } // the frame "Choix Champ à Imprimer"

    // Loads a layout of `typeEtiquette` with the sample value of each field (by Seq); clears the
    // "modified" mark. Each field is kept inside the preview (its corrected place is what prints
    // and is saved); the cheque's amount in words is fitted to its maximum width on the printer.
    // An empty layout leaves the designer as it was.
    void Charge(const QString& typeEtiquette, const std::vector<Champ>& champs,
                const std::vector<QVariant>& exemples);
    // The preview's size: the model's label, in millimetres (each rounded to whole millimetres).
    void Dimensionne(double largeurMm, double hauteurMm);
    // The layout as shown: ticks, constants, positions, fonts.
    std::vector<Champ> Champs() const;

    bool Modifie() const { return modifie_; }
    void MarqueEnregistre() { modifie_ = false; }

    // The Seq of the last field loaded, 0 when none.
    int Dernier() const { return dernier_; }
    // A new sample value of field `seq` (the breed name when the name options change), and
    // whether that field wraps its words.
    void Exemple(int seq, const QVariant& valeur);
    void RetourLigne(int seq, bool oui);

    static constexpr int NbrChamps = 11;
    QGroupBox* Frame2 = nullptr;
    QWidget* Pic = nullptr;
    std::array<QCheckBox*, NbrChamps> ChkAff{};
    std::array<QLineEdit*, NbrChamps> TxtCnt{};
    std::array<QLabel*, NbrChamps> Lbl1{};
    // Top, left and maximum width of each field, whole millimetres: what prints.
    std::array<int, NbrChamps> PosHChamp{}, PosLChamp{}, PosBChamp{};
    std::array<QVariant, NbrChamps> ValeurChamp{};
    bool BipChamp = true;
    float DepartX = 0, DepartY = 0;

    // The handlers of the preview, in twips inside the field label; `bouton` and `boutons` are
    // Qt's mouse buttons.
    void Lbl1_MouseDown(int i, int bouton, double x, double y);
    void Lbl1_MouseMove(int i, int boutons, double x, double y);
    void Lbl1_MouseUp(int i, int bouton);
    void Pic_MouseMove();
    void ChkAff_Click(int i);
    void TxtCnt_Change(int i);
    void Choix_Police(int i);
    // Where field i stands in the preview, twips.
    double GaucheTwips(int i) const { return gauche_[static_cast<size_t>(i)]; }
    double HautTwips(int i) const { return haut_[static_cast<size_t>(i)]; }
    double LargeurApercu() const { return largeurPic_; }
    double HauteurApercu() const { return hauteurPic_; }

    // How the field dialog is shown, loaded already: modal by default; tests answer it instead.
    std::function<void(frmDetailEtiqu&)> MontreDetail;

signals:
    void Change();
    // The user ticked field i: it is to print.
    void Coche(int i);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void marque();
    void statut(const QString& texte);
    void place(int i);
    void legende(int i);
    void appliquePolice(int i);
    void detail(int i);
    void montantEnLettres();
    int champDe(const QObject* o) const;
    double largeurChamp(int i) const;
    double hauteurChamp(int i) const;

    QWidget* apercu_ = nullptr;
    QWidget* liste_ = nullptr;
    ui::BarreEtat* barre_ = nullptr;
    QString type_;
    std::vector<Champ> champs_;
    std::vector<QVariant> exemples_;
    bool modifie_ = false;
    int dernier_ = 0;
    std::array<bool, NbrChamps> charge_{};
    std::array<double, NbrChamps> gauche_{}, haut_{};
    // The print font of each field (points) and its colour (RGB value).
    std::array<QFont, NbrChamps> police_{};
    std::array<int, NbrChamps> couleur_{};
    bool glisse_ = false;
    double largeurPic_ = 0, hauteurPic_ = 0;
    bool chargement_ = false;
};

} // namespace Voly_Eti
