#include "core/app/geometrie.h"

#include "core/app/tables.h"
#include "core/common/baseregistre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ModSizeFrm {

QString CleTaille = QStringLiteral("SOFTWARE\\Varko\\Volyra");

namespace {
using ModVOLYRA::TwipsParPixel;
QString valeur(const QWidget* f, const char* quoi) {
    return QStringLiteral("Size_") + f->objectName() + QLatin1Char('_') + QString::fromLatin1(quoi);
}
long lit(const QWidget* f, const char* quoi, long defaut) {
    const QString t =
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleTaille, valeur(f, quoi), QString::number(defaut));
    bool ok = false;
    const long v = t.trimmed().toLong(&ok);
    return ok ? v : defaut;
}
} // namespace

void RestaureTaille(QWidget* f, bool positionSeule) {
    const QRect g = f->geometry();
    long largeur = g.width() * TwipsParPixel, hauteur = g.height() * TwipsParPixel;
    if (!positionSeule) {
        largeur = lit(f, "Width", largeur);
        hauteur = lit(f, "Height", hauteur);
    }
    long gauche = lit(f, "Left", g.x() * TwipsParPixel), haut = lit(f, "Top", g.y() * TwipsParPixel);
    const QScreen* ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    if (ecran) {
        const long l = ecran->geometry().width() * TwipsParPixel,
                   h = ecran->geometry().height() * TwipsParPixel;
        if (gauche > l - largeur) gauche = l - largeur;
        if (haut > h - hauteur) haut = h - hauteur;
    }
    if (gauche < 0) gauche = g.x() * TwipsParPixel;
    if (haut < 0) haut = g.y() * TwipsParPixel;
    f->setGeometry(gauche / TwipsParPixel, haut / TwipsParPixel, largeur / TwipsParPixel,
                   hauteur / TwipsParPixel);
    // A window left maximised comes back so; one left minimised comes back normal.
    const long etat = lit(f, "WinSate", f->isMaximized() ? 2 : 0);
    if (etat == 2)
        f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else if (f->isMinimized())
        f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
}

void SauveTaille(QWidget* f) {
    const int etat = f->isMinimized() ? 1 : f->isMaximized() ? 2 : 0;
    if (etat == 0) {
        const QRect g = f->geometry();
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Height"),
                                          g.height() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Left"),
                                          g.x() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Top"),
                                          g.y() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Width"),
                                          g.width() * TwipsParPixel);
    }
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "WinSate"), etat);
}

} // namespace ModSizeFrm

namespace ModVOLYRA {

void RestaureFenetre(QWidget* f, const QString& p, long gauche, long haut, long largeur, long hauteur) {
    auto lit = [&](const char* quoi, long defaut) {
        const long v = std::lround(
            LitTables(QStringLiteral("PM"), p + QString::fromLatin1(quoi), 1, static_cast<double>(defaut))
                .toDouble());
        return v < 0 ? 0 : v;
    };
    const long l = lit("Left", gauche), t = lit("Top", haut), w = lit("Width", largeur),
               h = lit("Height", hauteur);
    f->setGeometry(l / TwipsParPixel, t / TwipsParPixel, w / TwipsParPixel, h / TwipsParPixel);
}

void SauveFenetre(QWidget* f, const QString& p) {
    const QRect g = f->geometry();
    const QString txt = QStringLiteral("Taille fenetre ") + f->objectName();
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Left"), txt, g.x() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Top"), txt, g.y() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Width"), txt, g.width() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Height"), txt, g.height() * TwipsParPixel, false);
}

void ToujoursDevant(QWidget* f, bool devant) {
    const bool visible = f->isVisible();
    f->setWindowFlag(Qt::WindowStaysOnTopHint, devant);
    if (visible) f->show(); // changing the flags hides the window
}

} // namespace ModVOLYRA
