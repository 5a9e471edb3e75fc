/*
 * Runs a small form that edits three numbers held in public variables. Form_Load copies them into
 * the boxes; OK and Police both go through litZones, which copies all of them back or none, while
 * Annuler leaves them as they were. A button that closes the form only hides it, so the caller can
 * still read the variables afterwards.
 */
#include "app/labels/frmdetailetiqu.h"

#include "app/labels/disposition.h"
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
const QString Legende = QStringLiteral("Détail champs etiquette");
} // namespace

frmDetailEtiqu::frmDetailEtiqu(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmDetailEtiqu", Legende, 4080, 2025);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    const char* legendes[] = {"Position Verticale", "Position Horizontal", "Largeur maximum"};
    for (int i = 0; i < 3; ++i) {
        // The rows stand 400 apart, at 240, 640 and 1040; the caption goes 30 lower so that it
        // lines up with the text in its box.
        const int haut = 240 + 400 * i;
        Label[i] = ui::Etiquette(this, QString::fromUtf8(legendes[i]), 120, haut + 30, 1815, 255,
                                 QStringLiteral("Label%1").arg(i + 1));
        Txt[i] = ui::Zone(this, QStringLiteral("Txt%1").arg(i), 2040, haut, 1095, 285);
    }
    CmdOK = ui::Bouton(this, "CmdOK", QStringLiteral("OK"), 120, 1440, 1095, 375);
    CmdAnnuler = ui::Bouton(this, "CmdAnnuler", QStringLiteral("Annuler"), 1440, 1440, 1095, 375);
    CmdPolice = ui::Bouton(this, "CmdPolice", QStringLiteral("Police"), 2760, 1440, 1095, 375);
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &frmDetailEtiqu::CmdOK_Click);
    connect(CmdAnnuler, &QPushButton::clicked, this, &frmDetailEtiqu::CmdAnnuler_Click);
    connect(CmdPolice, &QPushButton::clicked, this, &frmDetailEtiqu::CmdPolice_Click);
}

void frmDetailEtiqu::Form_Load(bool largeurMaximum) {
    Txt[0]->setText(QString::number(PosH));
    Txt[1]->setText(QString::number(PosV));
    Txt[2]->setText(QString::number(Max));
    // Hiding the third box is also what records the choice: LargeurMaximum reads it back from the
    // box itself.
    Label[2]->setVisible(largeurMaximum);
    Txt[2]->setVisible(largeurMaximum);
    Txt[0]->setFocus();
}

bool frmDetailEtiqu::LargeurMaximum() const {
    // isHidden tells whether this box was hidden; isVisible would also be false whenever the whole
    // form is off the screen.
    return !Txt[2]->isHidden();
}

bool frmDetailEtiqu::litZones() {
    const std::optional<int32_t> h = Voly_Eti::EntierSaisi(Txt[0]->text());
    const std::optional<int32_t> v = Voly_Eti::EntierSaisi(Txt[1]->text());
    const std::optional<int32_t> m =
        LargeurMaximum() ? Voly_Eti::EntierSaisi(Txt[2]->text()) : std::optional<int32_t>(Max);
    // The layout stores them as 16-bit integers: a larger one could not be saved.
    const auto stockable = [](const std::optional<int32_t>& x) {
        return x && *x >= std::numeric_limits<int16_t>::min() && *x <= std::numeric_limits<int16_t>::max();
    };
    // With the third row hidden, m is Max itself and must still be in range. All three are checked
    // before the first assignment, so one wrong box changes none.
    if (!stockable(h) || !stockable(v) || !stockable(m)) {
        ModVOLYRA::Message(
            QStringLiteral("Les positions et la largeur sont des nombres entiers de millimètres, "
                           "de -32768 à 32767."),
            ui::vbOKOnly | ui::vbExclamation, Legende);
        return false;
    }
    PosH = *h;
    PosV = *v;
    Max = *m;
    return true;
}

void frmDetailEtiqu::CmdOK_Click() {
    if (litZones()) hide();
}

void frmDetailEtiqu::CmdPolice_Click() {
    if (!litZones()) return;
    // Set after the boxes are read: a refused entry keeps the form open and makes no font request.
    Police = true;
    hide();
}

void frmDetailEtiqu::CmdAnnuler_Click() {
    hide();
}
