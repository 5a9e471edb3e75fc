#pragma once
// Windows are drawn in twips, as their designs give them. Forme is the one way to place a
// control from those measures: name (every control gets its objectName), left, top, width,
// height, caption and font, with the one twips-to-pixel conversion of the programs.
#include <QAnyStringView>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>

class QFont;
class QObject;
class QWidget;

namespace ui {

// Twips of the window toolkit per screen pixel (96 dots per inch).
inline constexpr int TwipsParPixel = 15;
// Whole pixels of a measure in twips (the fraction is dropped) and back.
constexpr int Pixels(int twips) {
    return twips / TwipsParPixel;
}
constexpr int Twips(int pixels) {
    return pixels * TwipsParPixel;
}
// The rectangle in pixels of a place given in twips.
QRect RectPixels(int gauche, int haut, int largeur, int hauteur);

// A control's font as the designs give it; a size of 0 keeps the inherited one.
struct Police {
    QString nom;
    double taille = 0;
    bool gras = false;
    bool italique = false;
    bool souligne = false;
};
// The font on top of base (the inherited font when base is not given).
QFont PoliceQt(const Police& police, const QFont& base);
// Where a field dragged on a designer's preview goes (twips inside the preview): the left and top
// asked held 57 twips from the left and top edges, then its right edge on the preview's and its
// bottom `margeBas` above the preview's, in this order, so a field wider than the preview ends left
// of it.
QPointF BorneDeplacement(QPointF demande, double largeurApercu, double hauteurApercu, double largeurChamp,
                         double hauteurChamp, double margeBas);

// The font family is installed, or stands in through an installed substitute.
bool PoliceExiste(const QString& famille);

// The windows' own font, as the designs give it ("MS Sans Serif" 8.25, whose metrics Liberation
// Sans has), for every window of the application; called once the application exists, before
// any window. The desktop's default font is wider: captions placed for the design's would be cut.
void PoliceFenetres();

class Forme {
public:
    // Controls are placed inside conteneur (a window, a frame, a page of a tab control).
    explicit Forme(QWidget* conteneur);

    QWidget* Conteneur() const { return conteneur_; }

    // The window itself: its name, caption and outer size in twips.
    void Fenetre(QAnyStringView nom, const QString& legende, int largeur, int hauteur);

    // A new control of type W inside the container, placed and named.
    template <class W>
    W* Ajoute(QAnyStringView nom, int gauche, int haut, int largeur, int hauteur, const QString& legende = {},
              const std::optional<Police>& police = std::nullopt) {
        W* w = new W(conteneur_);
        Place(w, nom, gauche, haut, largeur, hauteur, legende, police);
        return w;
    }
    // A control made by the window (a class of its own, arguments of its own), put inside the
    // container, placed and named. An empty caption leaves the control's own.
    QWidget* Place(QWidget* controle, QAnyStringView nom, int gauche, int haut, int largeur, int hauteur,
                   const QString& legende = {}, const std::optional<Police>& police = std::nullopt);

    // Moves an existing control (no change of name, caption or font).
    static void Deplace(QWidget* controle, int gauche, int haut, int largeur, int hauteur);
    static void Nomme(QObject* objet, QAnyStringView nom);
    // The caption of a menu, an action, a button, a label, a frame, a text box or a window.
    static void Legende(QObject* objet, const QString& texte);
    static QString Legende(const QObject* objet);
    static void AppliquePolice(QWidget* controle, const Police& police);

private:
    QWidget* conteneur_;
};

} // namespace ui
