// Whether the window manager of the display the environment names shows a title whole: in a
// window as wide as the kit makes a window for its title, and in a message box of the kit. Each
// title is first shown in a window far wider than it needs; the title as drawn there must be found,
// pixel for pixel, in the title bar of the window under test (a title cut short is drawn shorter,
// with an ellipsis). Writes "entier <title>" or "coupe <title>" per title; exit code 0 when every
// window was framed and grabbed. Every step waits for what it looks at (the frame the manager
// gives, the active window, a bar drawn and still), as long as a loaded machine needs.
#include "platform/ui/appelant.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The events of the window system handled, then a pause that leaves the window manager and
// the X server the processor before the next look.
void Tour() {
    QApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(20);
}

// The title bar of the window as it stands on the screen; none while the manager has not framed
// it or it is not the active window (asked for once, and again only while it is not).
std::optional<QImage> Saisie(QWidget* w) {
    // The window system's own window, whose frame margins the manager gives: the widget's frame
    // geometry may still be the one it had before the manager framed it.
    const QWindow* fenetre = w->windowHandle();
    const int haut = fenetre ? fenetre->frameMargins().top() : 0;
    if (!w->isActiveWindow()) {
        w->activateWindow();
        return std::nullopt;
    }
    if (haut <= 0) return std::nullopt;
    const QMargins marges = fenetre->frameMargins();
    const QRect cadre = fenetre->geometry().marginsAdded(marges);
    return w->screen()->grabWindow(0, cadre.left(), cadre.top(), cadre.width(), haut).toImage();
}

// Long enough for any load; only a title that never shows whole waits that long.
constexpr qint64 Patience = 90000;
// How long a window under test is looked at before its reference is taken again.
constexpr qint64 Regard = 2000;

bool Proche(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24;
}

// The columns of the wide bar that hold the title's text: those, in its middle half, that differ
// from the bar's own colour (taken at a quarter of its width from the right, where no text is).
std::pair<int, int> Texte(const QImage& large) {
    const int fond = large.width() * 3 / 4;
    int debut = -1, fin = -1;
    for (int x = large.width() / 4; x < fond; ++x)
        for (int y = 0; y < large.height(); ++y)
            if (!Proche(large.pixel(x, y), large.pixel(fond, y))) {
                if (debut < 0) debut = x;
                fin = x;
                break;
            }
    return {debut, fin};
}

// The title's text of the wide bar found, unchanged, somewhere in the bar under test.
bool Entier(const QImage& large, const QImage& teste) {
    const auto [debut, fin] = Texte(large);
    if (debut < 0 || large.height() != teste.height()) return false;
    const int w = fin - debut + 1;
    for (int x0 = 0; x0 + w <= teste.width(); ++x0) {
        bool pareil = true;
        for (int x = 0; pareil && x < w; ++x)
            for (int y = 0; pareil && y < large.height(); ++y)
                pareil = Proche(large.pixel(debut + x, y), teste.pixel(x0 + x, y));
        if (pareil) return true;
    }
    return false;
}

// The bar of `w` once it is drawn as the manager leaves it: framed, active, the same in three
// grabs in a row, and holding a text when `texte` asks; none when it never is.
std::optional<QImage> BarreStable(QWidget* w, bool texte, const QElapsedTimer& depuis) {
    std::optional<QImage> avant;
    int pareilles = 0;
    while (depuis.elapsed() < Patience) {
        Tour();
        const std::optional<QImage> barre = Saisie(w);
        if (!barre || (texte && Texte(*barre).first < 0)) {
            pareilles = 0;
            continue;
        }
        pareilles = avant && *avant == *barre ? pareilles + 1 : 0;
        avant = barre;
        if (pareilles >= 2) return barre;
    }
    return std::nullopt;
}

// The bar of `w`, grabbed until it holds the reference's title whole, or as it stands when it
// never does; none when the window is never framed and active.
std::optional<QImage> BarreTestee(QWidget* w, const QImage& reference, qint64 patience) {
    QElapsedTimer t;
    t.start();
    std::optional<QImage> derniere;
    while (t.elapsed() < patience) {
        Tour();
        if (const std::optional<QImage> barre = Saisie(w)) {
            derniere = barre;
            if (Entier(reference, *barre)) break;
        }
    }
    return derniere;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::PoliceFenetres(); // the programs' own font, narrower than the desktop's
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        const QString titre = QString::fromUtf8(argv[i]);
        QWidget large;
        large.setWindowTitle(titre);
        large.setFixedSize(1100, 120);
        // A window of a fixed width, as wide as the kit makes one for its title.
        QWidget fenetre;
        fenetre.setWindowTitle(titre);
        fenetre.setFixedSize(ui::LargeurTitre(titre), 120);
        // The reference, drawn in a window far wider than its title, is taken again while the
        // window under test does not show it: a bar grabbed before the manager drew it last (a
        // loaded machine) is no reference. Only a title cut short never matches.
        QElapsedTimer depuis;
        depuis.start();
        std::optional<QImage> reference, barre;
        bool entier = false;
        while (!entier && depuis.elapsed() < Patience) {
            large.show();
            reference = BarreStable(&large, true, depuis);
            large.hide();
            if (!reference) break;
            fenetre.show();
            barre = BarreStable(&fenetre, false, depuis);
            if (barre && !Entier(*reference, *barre)) barre = BarreTestee(&fenetre, *reference, Regard);
            fenetre.hide();
            entier = barre && Entier(*reference, *barre);
        }
        // A message box of the kit with a short text, grabbed while it waits for its answer.
        std::optional<QImage> boite;
        QTimer::singleShot(0, [&] {
            QWidget* b = QApplication::activeModalWidget();
            while (!b && depuis.elapsed() < 2 * Patience) {
                Tour();
                b = QApplication::activeModalWidget();
            }
            if (!b) return;
            if (reference) boite = BarreTestee(b, *reference, Patience);
            b->close();
        });
        ui::QtDialogs().MsgBox(QStringLiteral("Oui"), ui::vbOKOnly, titre);
        if (!reference || !barre || !boite) {
            code = 3;
            continue;
        }
        std::printf("%s fenetre %s\n", entier ? "entier" : "coupe", argv[i]);
        std::printf("%s boite %s\n", Entier(*reference, *boite) ? "entier" : "coupe", argv[i]);
    }
    return code;
}
