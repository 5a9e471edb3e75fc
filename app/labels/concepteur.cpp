// Placeholder designer until the preview is drawn: it keeps the layout it is given.
#include "app/labels/concepteur.h"

#include <QWidget>

namespace Voly_Eti {

Concepteur::Concepteur(QWidget* parent, ui::BarreEtat* barre)
    : QObject(parent), apercu_(new QWidget(parent)), liste_(new QWidget(parent)), barre_(barre) {}

void Concepteur::Charge(const QString& typeEtiquette, const std::vector<Champ>& champs,
                        const std::vector<QVariant>& exemples) {
    type_ = typeEtiquette;
    champs_ = champs;
    exemples_ = exemples;
    modifie_ = false;
}

void Concepteur::Dimensionne(double, double) {}

std::vector<Champ> Concepteur::Champs() const {
    return champs_;
}

} // namespace Voly_Eti
