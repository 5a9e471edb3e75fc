#include "core/app/geometrie.h"

#include "core/app/tables.h"
#include "core/common/baseregistre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ModSizeFrm {

QString CleTaille = QStringLiteral("SOFTWARE\\Varko\\Volyra");

namespace {
using ModVOLYRA::TwipsParPixel;
QString valeur(const QWidget* f, const char* quoi) {
    return QStringLiteral("Size_") + f->objectName() + QLatin1Char('_') + QString::fromLatin1(quoi);
}
// The stored value, or nothing when the user has none (or not a number).
std::optional<long> stockee(const QWidget* f, const char* quoi) {
    const QString t = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleTaille, valeur(f, quoi), QString());
    bool ok = false;
    const long v = t.trimmed().toLong(&ok);
    return ok ? std::optional<long>(v) : std::nullopt;
}
long lit(const QWidget* f, const char* quoi, long defaut) {
    return stockee(f, quoi).value_or(defaut);
}
} // namespace

void RestaureTaille(QWidget* f, bool positionSeule) {
    const QRect g = f->geometry();
    long largeur = g.width() * TwipsParPixel, hauteur = g.height() * TwipsParPixel;
    if (!positionSeule) {
        largeur = lit(f, "Width", largeur);
        hauteur = lit(f, "Height", hauteur);
    }
    const std::optional<long> gaucheStockee = stockee(f, "Left"), hautStocke = stockee(f, "Top");
    if (!gaucheStockee && !hautStocke && !f->isVisible() && !f->testAttribute(Qt::WA_Moved)) {
        // Nothing stored for a window not yet placed: the window system places it on the screen.
        f->resize(static_cast<int>(largeur / TwipsParPixel), static_cast<int>(hauteur / TwipsParPixel));
    } else {
        long gauche = gaucheStockee.value_or(f->x() * TwipsParPixel),
             haut = hautStocke.value_or(f->y() * TwipsParPixel);
        const QScreen* ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
        if (ecran) {
            const long l = ecran->geometry().width() * TwipsParPixel,
                       h = ecran->geometry().height() * TwipsParPixel;
            if (gauche > l - largeur) gauche = l - largeur;
            if (haut > h - hauteur) haut = h - hauteur;
        }
        if (gauche < 0) gauche = f->x() * TwipsParPixel;
        if (haut < 0) haut = f->y() * TwipsParPixel;
        ModVOLYRA::PlaceFenetre(f, gauche, haut, largeur, hauteur);
    }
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
        // The place of the window with its frame, as it is put back; the size of its inside.
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Height"),
                                          f->height() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Left"),
                                          f->x() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Top"),
                                          f->y() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "Width"),
                                          f->width() * TwipsParPixel);
    }
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, CleTaille, valeur(f, "WinSate"), etat);
}

} // namespace ModSizeFrm

namespace ModVOLYRA {

namespace {

bool Encadree(const QWidget* f) {
    return f->isVisible() && f->windowHandle() && !f->windowHandle()->frameMargins().isNull();
}

// Puts a window's frame at its place once the window system has framed it. A window placed while
// it exists for the window system but is not framed yet has its inside put at the place (the
// frame's size is not known), and the title bar then comes above it: a window saved and placed
// again would climb one title bar at each opening. Once the frame is known, the window is moved
// so that the frame is at the place, unless something else moved it meanwhile.
class CadreEnPlace : public QObject {
public:
    static void Surveille(QWidget* f, QPoint coin) {
        CadreEnPlace* c = nullptr;
        for (QObject* o : f->children())
            if ((c = dynamic_cast<CadreEnPlace*>(o))) break;
        if (!c) c = new CadreEnPlace(f);
        c->coin_ = coin;
        c->interieur_ = f->geometry().topLeft();
        c->essais_ = c->stables_ = 0;
        c->marges_ = {};
        c->Verifie();
    }

private:
    explicit CadreEnPlace(QWidget* f) : QObject(f), f_(f) {
        f_->installEventFilter(this);
        minuterie_.setInterval(20);
        connect(&minuterie_, &QTimer::timeout, this, &CadreEnPlace::Verifie);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Move) Verifie();
        if (e->type() == QEvent::Hide) minuterie_.stop();
        return false;
    }
    void Verifie() {
        if (f_->geometry().topLeft() != interieur_) return Fin(); // moved by someone else
        // While a busy window manager frames the window, the frame's margins may read one value,
        // then none: they are trusted once they have read the same a few times in a row.
        const QMargins m = Encadree(f_) ? f_->windowHandle()->frameMargins() : QMargins();
        const bool pris = !m.isNull();
        if (!pris || m != marges_) {
            marges_ = m;
            stables_ = 0;
        }
        if (!pris || ++stables_ < 3) {
            // A window system that frames no window leaves it where it is.
            if (f_->isVisible() && ++essais_ > 250) return Fin();
            if (f_->isVisible() && !minuterie_.isActive()) minuterie_.start();
            return;
        }
        // The frame's place from those margins: the widget's own may still be its inside's, and a
        // move to the place would then be no move at all.
        const QPoint bord(m.left(), m.top());
        if (f_->geometry().topLeft() - bord != coin_) f_->setGeometry(QRect(coin_ + bord, f_->size()));
        Fin();
    }
    void Fin() {
        minuterie_.stop();
        f_->removeEventFilter(this);
        setParent(nullptr); // a later placing watches anew
        deleteLater();
    }
    QWidget* f_;
    QPoint coin_, interieur_;
    QMargins marges_;
    QTimer minuterie_;
    int essais_ = 0, stables_ = 0;
};

} // namespace

void RestaureFenetre(QWidget* f, const QString& p, long gauche, long haut, long largeur, long hauteur) {
    auto lit = [&](const char* quoi, long defaut) {
        const long v = std::lround(
            LitTables(QStringLiteral("PM"), p + QString::fromLatin1(quoi), 1, static_cast<double>(defaut))
                .toDouble());
        return v < 0 ? 0 : v;
    };
    const long l = lit("Left", gauche), t = lit("Top", haut), w = lit("Width", largeur),
               h = lit("Height", hauteur);
    PlaceFenetre(f, l, t, w, h);
}

void PlaceFenetre(QWidget* f, long gauche, long haut, long largeur, long hauteur) {
    QSize taille(static_cast<int>(largeur / TwipsParPixel), static_cast<int>(hauteur / TwipsParPixel));
    QPoint coin(static_cast<int>(gauche / TwipsParPixel), static_cast<int>(haut / TwipsParPixel));
    f->resize(taille);
    if (const QScreen* ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen()) {
        // The whole window, its frame included once it has one, inside the screen's free area: a
        // place stored on a larger screen, or a title bar above the top, would leave it out of reach.
        const QRect libre = ecran->availableGeometry();
        const QSize cadre = f->isVisible() ? f->frameGeometry().size() : f->size();
        coin.setX(
            std::clamp(coin.x(), libre.left(), std::max(libre.left(), libre.right() + 1 - cadre.width())));
        coin.setY(
            std::clamp(coin.y(), libre.top(), std::max(libre.top(), libre.bottom() + 1 - cadre.height())));
    }
    f->move(coin);
    if (f->isWindow() && !Encadree(f)) CadreEnPlace::Surveille(f, coin);
}

void SauveFenetre(QWidget* f, const QString& p) {
    const QString txt = QStringLiteral("Taille fenetre ") + f->objectName();
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Left"), txt, f->x() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Top"), txt, f->y() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Width"), txt, f->width() * TwipsParPixel, false);
    EcritTables(QStringLiteral("PM"), p + QStringLiteral("Height"), txt, f->height() * TwipsParPixel, false);
}

void ToujoursDevant(QWidget* f, bool devant) {
    const bool visible = f->isVisible();
    f->setWindowFlag(Qt::WindowStaysOnTopHint, devant);
    if (visible) f->show(); // changing the flags hides the window
}

} // namespace ModVOLYRA
