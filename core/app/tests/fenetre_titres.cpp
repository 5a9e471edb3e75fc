// Whether the window manager of the display the environment names shows a title whole: in a
// window as wide as the kit makes a window for its title, and in a message box of the kit. Each
// title is first shown in a window far wider than it needs; the title as drawn there must be found,
// pixel for pixel, in the title bar of the window under test (a title cut short is drawn shorter,
// with an ellipsis). Writes "entier <title>" or "coupe <title>" per title; exit code 0 when every
// window was framed and grabbed.
#include "platform/ui/appelant.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The window's title bar as drawn, once framed, active and still; none after ten seconds.
std::optional<QImage> BarreDeTitre(QWidget* w) {
    QElapsedTimer t, calme;
    t.start();
    calme.start();
    QRect avant;
    while (t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        w->activateWindow();
        const bool encadree = w->windowHandle() && w->windowHandle()->frameMargins().top() > 0;
        const QRect maintenant = w->frameGeometry();
        if (!encadree || !w->isActiveWindow() || maintenant != avant) {
            avant = maintenant;
            calme.restart();
        } else if (calme.elapsed() > 500) {
            const QRect cadre = w->frameGeometry();
            const int haut = w->geometry().top() - cadre.top();
            return w->screen()->grabWindow(0, cadre.left(), cadre.top(), cadre.width(), haut).toImage();
        }
    }
    return std::nullopt;
}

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
        large.show();
        const std::optional<QImage> reference = BarreDeTitre(&large);
        large.hide();
        // A window of a fixed width, as wide as the kit makes one for its title.
        QWidget fenetre;
        fenetre.setWindowTitle(titre);
        fenetre.setFixedSize(ui::LargeurTitre(titre), 120);
        fenetre.show();
        // A bar grabbed while the manager still lays the frame out (a loaded machine) is taken
        // again for a while; a title cut short never matches.
        std::optional<QImage> barre = BarreDeTitre(&fenetre);
        for (int n = 0; reference && barre && n < 10 && !Entier(*reference, *barre); ++n)
            barre = BarreDeTitre(&fenetre);
        fenetre.hide();
        // A message box of the kit with a short text, grabbed while it waits for its answer.
        std::optional<QImage> boite;
        QTimer::singleShot(0, [&] {
            QWidget* b = QApplication::activeModalWidget();
            for (int n = 0; !b && n < 500; ++n) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                b = QApplication::activeModalWidget();
            }
            if (!b) return;
            boite = BarreDeTitre(b);
            for (int n = 0; reference && boite && n < 10 && !Entier(*reference, *boite); ++n)
                boite = BarreDeTitre(b);
            b->close();
        });
        ui::QtDialogs().MsgBox(QStringLiteral("Oui"), ui::vbOKOnly, titre);
        if (!reference || !barre || !boite) {
            code = 3;
            continue;
        }
        std::printf("%s fenetre %s\n", Entier(*reference, *barre) ? "entier" : "coupe", argv[i]);
        std::printf("%s boite %s\n", Entier(*reference, *boite) ? "entier" : "coupe", argv[i]);
    }
    return code;
}
