#pragma once
// The field layout designer of the label window: the one-label preview at life size with its
// field labels, and the field list beside it (tick box and constant of each field). The window
// places the two widgets, loads a layout into them and reads the layout back to save or print it.
#include "app/labels/modeles.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

class QWidget;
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
    // "modified" mark.
    void Charge(const QString& typeEtiquette, const std::vector<Champ>& champs,
                const std::vector<QVariant>& exemples);
    // The preview's size: the model's label, in millimetres.
    void Dimensionne(double largeurMm, double hauteurMm);
    // The layout as shown: ticks, constants, positions, fonts.
    std::vector<Champ> Champs() const;

    bool Modifie() const { return modifie_; }
    void MarqueEnregistre() { modifie_ = false; }

signals:
    void Change();

private:
    QWidget* apercu_ = nullptr;
    QWidget* liste_ = nullptr;
    ui::BarreEtat* barre_ = nullptr;
    QString type_;
    std::vector<Champ> champs_;
    std::vector<QVariant> exemples_;
    bool modifie_ = false;
};

} // namespace Voly_Eti
