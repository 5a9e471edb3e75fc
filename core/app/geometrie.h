#pragma once
// Windows that reopen where the user left them: per user in the registry (ModSizeFrm), or in the
// show database's Tables (RestaureFenetre, SauveFenetre). Positions are in twips: the place of the
// window with its frame, and the size of its inside. Every window comes back inside the screen.
#include "platform/ui/forme.h"

#include <QString>

class QWidget;

namespace ModSizeFrm {
// HKCU key of the window sizes, set by the main window when it loads.
extern QString CleTaille;
void RestaureTaille(QWidget* fenetre, bool positionSeule);
void SauveTaille(QWidget* fenetre);
} // namespace ModSizeFrm

namespace ModVOLYRA {
void RestaureFenetre(QWidget* fenetre, const QString& prefixe, long gauche, long haut, long largeur,
                     long hauteur);
void SauveFenetre(QWidget* fenetre, const QString& prefixe);
// Gives the window that size and puts it at that place, moved as little as needed for the whole
// window (its frame and title bar included) to be inside the free area of its screen.
void PlaceFenetre(QWidget* fenetre, long gauche, long haut, long largeur, long hauteur);
void ToujoursDevant(QWidget* fenetre, bool devant);
// Twips of the window toolkit per screen pixel: the one of the form builder.
using ui::TwipsParPixel;
} // namespace ModVOLYRA
