/*
 * Shows a modal message box whose buttons depend on the style asked for, and a picture window that
 * closes on a click. DialoguesVolyra::Message builds the box, calls Prepare and then Montre. Each
 * button carries its answer in its Tag property, and Cmd_Click copies it to reponse_ before ending
 * the modal loop. Prepare must run before Montre, because it sets the answer returned when no
 * button is clicked.
 */
#include "app/main/frmmessage.h"

#include "core/app/geometrie.h"
#include "core/app/message.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/appelant.h"
#include "platform/ui/forme.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace VolyraMain {

namespace {

using ui::Pixels;
using ui::Twips;

struct Bouton {
    const char* legende;
    int reponse;
};

} // namespace

FrmMessage::FrmMessage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMessage"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(Pixels(4770), Pixels(1680));
    ui::Forme f(this);
    LblMes = new QLabel(this);
    ui::Forme::Nomme(LblMes, "LblMes");
    LblMes->move(Pixels(120), Pixels(120));
    const Bouton design[] = {{"Abandonner", 3}, {"Réessayer", 4}, {"Ignorer", 5}};
    const int gauche[] = {240, 1800, 3360};
    for (int i = 0; i < 3; ++i) {
        auto* b = f.Ajoute<QPushButton>(QStringLiteral("Cmd%1").arg(i), gauche[i], 1200, 1095, 375,
                                        QString::fromUtf8(design[i].legende));
        b->setProperty("Tag", QString::number(design[i].reponse));
        b->setVisible(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        Cmd[i] = b;
    }
}

void FrmMessage::Prepare(const QString& message, const QString& titre, int style) {
    std::vector<Bouton> boutons;
    if (style == ui::MessageOuiNon)
        boutons = {{"Oui", 6}, {"Non", 7}};
    else if (style == ui::MessageAbandonnerReessayer)
        boutons = {{"Abandonner", 3}, {"Réessayer", 4}, {"Ignorer", 5}};
    else
        boutons = {{"Ok", 6}};
    // The three buttons made by the constructor are reused, and those beyond the style's list are
    // hidden. With Oui/Non, Cmd[0] gets answer 6, Cmd[1] gets 7 and Cmd[2] is hidden.
    for (std::size_t i = 0; i < Cmd.size(); ++i) {
        const bool montre = i < boutons.size();
        Cmd[i]->setVisible(montre);
        if (!montre) continue;
        Cmd[i]->setText(QString::fromUtf8(boutons[i].legende));
        Cmd[i]->setProperty("Tag", QString::number(boutons[i].reponse));
    }
    // Closed by its close box, the box gives the style's safe answer: Ok, Non or Abandonner.
    reponse_ = style == ui::MessageOuiNon                ? ui::vbNo
               : style == ui::MessageAbandonnerReessayer ? ui::vbAbort
                                                         : ui::vbYes;
    // The label needs plain \n line breaks, so CR LF pairs are reduced first. adjustSize must run
    // before place, which derives the window size from the label's.
    LblMes->setText(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    LblMes->adjustSize();
    setWindowTitle(titre);
    place();
}

// Can run again with the same result: y is computed from the label's size, not from the old
// position, and x is kept. A height of 2000 twips puts the buttons at 1145.
void FrmMessage::place() {
    const QSize t = ModVOLYRA::TailleFrmMessage(Twips(LblMes->width()), Twips(LblMes->height()));
    setFixedSize(Pixels(t.width()), Pixels(t.height()));
    for (QPushButton* b : Cmd) b->move(b->x(), Pixels(t.height() - 855));
}

void FrmMessage::showEvent(QShowEvent* event) {
    place();
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void FrmMessage::Cmd_Click(int index) {
    reponse_ = Cmd[index]->property("Tag").toString().toInt();
    accept();
}

int FrmMessage::Montre() {
    exec();
    return reponse_;
}

int DialoguesVolyra::Message(const QString& text, const QString& title, int style) {
    // Declared before the box so that it is destroyed after it and outlives the window it supplies
    // the parent for.
    const ui::Appelant appelant(Owner());
    FrmMessage box(appelant.Fenetre());
    box.Prepare(text, title, style);
    return box.Montre();
}

frmImage::frmImage(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmImage"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(Pixels(4680), Pixels(3195));
    setWindowState(Qt::WindowMaximized);
}

void frmImage::ChargeImage(const QString& chemin) {
    // Loaded into a local first, so a failure leaves the former picture and caption in place.
    QPixmap image;
    if (!image.load(chemin))
        throw ModGestionErr::Erreur(481, QStringLiteral("Image incorrecte"), QStringLiteral("frmImage"));
    image_ = image;
    setWindowTitle(chemin);
    update();
}

void frmImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, image_);
}

void frmImage::mousePressEvent(QMouseEvent*) {
    close();
}

frmImage* FrmImage() {
    // WA_DeleteOnClose destroys the window when it closes; the QPointer then turns null and the
    // next call creates a new window without a picture.
    static QPointer<frmImage> instance;
    if (!instance) {
        instance = new frmImage;
        instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return instance;
}

} // namespace VolyraMain
