// One dialog asked for during a job, on the display the environment names, as the user meets it:
// a window at work, its busy state with the progress window in front, then the dialog named by
// the argument ("imprimante", "configuration", "message", "fichier", "saisie"). Once the dialog
// is shown and still, the progress window is put over the dialog's cancel button, as it stands
// over a dialog at the middle of the screen; then a real click (through the X server) is made on
// that button. Writes:
//   dialogue <id>, progression <id>, pile <ids from bottom to top> (the window manager's order)
//   clic recu | clic perdu (the button did not get the click within 10 s; the dialog is closed)
// Exit code 0 once the dialog is closed, 3 when it never showed.
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// The click of a user, through the X server's test extension (loaded where it runs).
bool Clique(QPoint ecran) {
    using Ouvre = void* (*)(const char*);
    using Mouvement = int (*)(void*, int, int, int, unsigned long);
    using Bouton = int (*)(void*, unsigned int, int, unsigned long);
    using Vide = int (*)(void*);
    QLibrary x11(QStringLiteral("X11"), 6), xtst(QStringLiteral("Xtst"), 6);
    auto ouvre = reinterpret_cast<Ouvre>(x11.resolve("XOpenDisplay"));
    auto vide = reinterpret_cast<Vide>(x11.resolve("XFlush"));
    auto ferme = reinterpret_cast<Vide>(x11.resolve("XCloseDisplay"));
    auto bouge = reinterpret_cast<Mouvement>(xtst.resolve("XTestFakeMotionEvent"));
    auto bouton = reinterpret_cast<Bouton>(xtst.resolve("XTestFakeButtonEvent"));
    if (!ouvre || !vide || !ferme || !bouge || !bouton) return false;
    void* d = ouvre(nullptr);
    if (!d) return false;
    bouge(d, -1, ecran.x(), ecran.y(), 0);
    bouton(d, 1, 1, 50);
    bouton(d, 1, 0, 50);
    vide(d);
    ferme(d);
    return true;
}

QAbstractButton* BoutonAnnuler(QWidget* dialogue) {
    for (auto* boite : dialogue->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : boite->buttons())
            if (b->isVisible() && boite->buttonRole(b) == QDialogButtonBox::RejectRole) return b;
    for (auto* b : dialogue->findChildren<QAbstractButton*>()) {
        const QString t = b->text().remove(QLatin1Char('&'));
        if (b->isVisible() && (t == QLatin1String("Annuler") || t == QLatin1String("Cancel"))) return b;
    }
    return nullptr;
}

QString Id(const QWidget* w) {
    return QStringLiteral("0x") +
           QString::number(w->windowHandle() ? w->windowHandle()->winId() : w->winId(), 16);
}

// Pumps events until `fait` holds or `ms` have gone by.
template <class F> bool Attend(F fait, int ms) {
    QElapsedTimer t;
    t.start();
    while (!fait()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString quoi = app.arguments().value(1);
    QWidget travail;
    travail.setObjectName(QStringLiteral("Travail"));
    travail.resize(900, 700);
    travail.show();
    Attend([&] { return travail.windowHandle() && travail.windowHandle()->isExposed(); }, 10000);
    ui::dialogs().SetOwner(&travail);

    ModVOLYRA::EnProgression p(&travail, QStringLiteral("Impression Etiquette cage en Cours"));
    Voly_Ann* ann = p.Progression();
    bool vu = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialogue = nullptr;
        QRect avant;
        QElapsedTimer calme;
        calme.start();
        // Shown, framed and still: the window manager has placed it.
        Attend(
            [&] {
                dialogue = QApplication::activeModalWidget();
                if (!dialogue || dialogue == ann || !dialogue->windowHandle() ||
                    !dialogue->windowHandle()->isExposed() ||
                    dialogue->windowHandle()->frameMargins().isNull())
                    return false;
                if (dialogue->frameGeometry() != avant) {
                    avant = dialogue->frameGeometry();
                    calme.restart();
                }
                return calme.elapsed() > 400;
            },
            20000);
        if (!dialogue || dialogue == ann) return;
        vu = true;
        QAbstractButton* annuler = BoutonAnnuler(dialogue);
        if (!annuler || !ann) {
            std::printf("sans bouton\n");
            QMetaObject::invokeMethod(dialogue, "reject", Qt::QueuedConnection);
            return;
        }
        const QPoint cible = annuler->mapToGlobal(annuler->rect().center());
        ann->move(cible - QPoint(ann->width() / 2, ann->height() / 2));
        Attend([&] { return ann->geometry().contains(cible); }, 5000);
        QElapsedTimer pause;
        pause.start();
        Attend([&] { return pause.elapsed() > 400; }, 1000); // the manager has restacked
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
        xprop.waitForFinished(10000);
        const QString pile = QString::fromLatin1(xprop.readAllStandardOutput()).section('#', 1).remove(',');
        std::printf("dialogue %s\nprogression %s\npile %s\n", qPrintable(Id(dialogue)), qPrintable(Id(ann)),
                    qPrintable(pile.simplified()));
        std::fflush(stdout);
        bool recu = false;
        QObject::connect(annuler, &QAbstractButton::clicked, [&recu] { recu = true; });
        Clique(cible);
        QPointer<QWidget> garde(dialogue);
        if (!Attend([&] { return recu || !garde || !garde->isVisible(); }, 10000) || !recu) {
            std::printf("clic perdu\n");
            if (garde) QMetaObject::invokeMethod(garde, "reject", Qt::QueuedConnection);
        } else {
            std::printf("clic recu\n");
        }
        std::fflush(stdout);
    });
    QString texte;
    if (quoi == QLatin1String("imprimante") || quoi == QLatin1String("configuration")) {
        ModVOLYRA::LancePrint(quoi == QLatin1String("configuration"));
    } else if (quoi == QLatin1String("message")) {
        ui::dialogs().MsgBox(QStringLiteral("Voulez vous continuer"), ui::vbOKCancel,
                             QStringLiteral("Etiquettes"));
    } else if (quoi == QLatin1String("fichier")) {
        ui::dialogs().SaveFile({QStringLiteral("Enregistrer"), QStringLiteral("PDF (*.pdf)|*.pdf"),
                                QStringLiteral("pdf"), QStringLiteral("Etiquettes.pdf"), QString(), 0},
                               texte);
    } else if (quoi == QLatin1String("saisie")) {
        ui::dialogs().InputBox(QStringLiteral("Numéro"), QStringLiteral("Etiquettes"), QString(), texte);
    }
    std::fflush(stdout);
    return vu ? 0 : 3;
}
