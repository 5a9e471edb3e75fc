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
#include "core/app/tests/ecranx.h"
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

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
        std::printf("dialogue %s\nprogression %s\npile %s\n", qPrintable(IdX(dialogue)), qPrintable(IdX(ann)),
                    qPrintable(PileX().join(' ')));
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
