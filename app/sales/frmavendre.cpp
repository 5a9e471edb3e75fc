/*
 * Shows the cages still to be sold on a board that turns its pages on a timer, with a settings
 * panel in front when it is stopped. CmdOK_Click hides the panel, draws page one from a new list
 * and starts the timer; each tick draws the next page, and after the last one the list is read
 * again. A click or key on the board stops the timer and brings the panel back. DessineGrille
 * prepares Plan, CagesPage and Titre, which the board only paints, so repainting never queries the
 * database. chargee_ separates restoring the saved options from choices made by the user.
 */
#include "app/sales/frmavendre.h"

#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/tables.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTime>
#include <cmath>

using namespace VolyraSales;

namespace {

constexpr double TwipsMm = 56.68;

// The board: its lines, the title in red and the cage numbers in blue, in twips.
class Tableau : public QWidget {
public:
    // The form is both the Qt parent, which deletes this widget, and the source of everything it
    // paints.
    explicit Tableau(frmAVendre* f) : QWidget(f), f_(f) {
        ui::FondBlanc(this);
        // Without a focus policy that accepts the keyboard, the board would get no key presses to
        // stop on.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Pixels per twip: at 96 dpi this is 96 / 1440, so 15 twips make one pixel.
        const double px = logicalDpiX() / 1440.0, py = logicalDpiY() / 1440.0;
        const double h = f_->Taille.hauteurMm * TwipsMm, l = f_->Taille.largeurMm * TwipsMm;
        QFont police = font();
        police.setPointSizeF(f_->Taille.police);
        p.setFont(police);
        p.setPen(Qt::black);
        double y = 1;
        // Each step is rounded to a whole twip. With h at 566.8 the lines fall at 1, 568 and 1135.
        for (int r = 0; r < f_->Plan.lignes; ++r, y = std::nearbyint(y + h))
            p.drawLine(QPointF(px, y * py), QPointF(width(), y * py));
        double x = 0;
        // Vertical lines start one row down, leaving the first row undivided for the title.
        for (int c = 0; c < f_->Plan.colonnes; ++c, x = std::nearbyint(x + l))
            p.drawLine(QPointF(x * px, std::nearbyint(h) * py), QPointF(x * px, height()));
        if (f_->Titre.isEmpty()) return;
        p.setPen(Qt::red);
        const QFontMetricsF m(police);
        p.drawText(QPointF((width() - m.horizontalAdvance(f_->Titre)) / 2, py + m.ascent()), f_->Titre);
        p.setPen(Qt::blue);
        // A plan without columns would otherwise divide by zero in the loop.
        const int colonnes = std::max(1, f_->Plan.colonnes);
        for (size_t k = 0; k < f_->CagesPage.size(); ++k) {
            // Row 1 belongs to the title, so cages start at row 2 and fill from left to right.
            // With 5 columns, k = 7 gives column 3, row 3. drawText expects a baseline, hence the
            // ascent added to the top of the cell.
            const int c = static_cast<int>(k) % colonnes + 1, r = 2 + static_cast<int>(k) / colonnes;
            p.drawText(
                QPointF(std::nearbyint(l * (c - 1)) * px, std::nearbyint(h * (r - 1)) * py + m.ascent()),
                QString::number(f_->CagesPage[k]));
        }
    }

private:
    frmAVendre* f_;
};

} // namespace

frmAVendre::frmAVendre(QWidget* parent) : QWidget(parent) {
    ui::Forme f(this);
    f.Fenetre("frmAVendre", QStringLiteral("Liste des cages à vendre"), 9600, 7200);
    setWindowFlag(Qt::FramelessWindowHint);
    Pic1 = new Tableau(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->installEventFilter(this);
    FrameAgr = ui::Cadre(this, "FrameAgr", QString(), 500, 50, 5400, 3000);
    QGroupBox* taille =
        ui::Cadre(FrameAgr, "FrameTaille", QStringLiteral("Taille Police"), 120, 240, 1500, 2100);
    const char* tailles[] = {"8", "12", "16", "24", "48"};
    // The position in this list is what gets saved and what TailleOption receives, so inserting a
    // size in the middle would change the meaning of saved settings. Index 2 is "16".
    for (int i = 0; i < 5; ++i) {
        OPtAgr[i] = ui::Option(taille, QStringLiteral("OPtAgr%1").arg(i), QString::fromLatin1(tailles[i]),
                               120, 300 + i * 340, 1200, 300);
        // clicked is not emitted by setChecked, so Charge can tick an option without running this
        // handler and then calls it itself.
        connect(OPtAgr[i], &QRadioButton::clicked, this, [this, i] { OPtAgr_Click(i); });
    }
    QGroupBox* temps =
        ui::Cadre(FrameAgr, "FrameTemps", QStringLiteral("Temps affichage"), 1750, 240, 3500, 2100);
    OptTime[0] = ui::Option(temps, "OptTime0", QStringLiteral("Secondes"), 120, 300, 1500, 300);
    OptTime[1] = ui::Option(temps, "OptTime1", QStringLiteral("Minutes"), 1700, 300, 1500, 300);
    for (int i = 0; i < 2; ++i)
        connect(OptTime[i], &QRadioButton::clicked, this, [this, i] { OptTime_Click(i); });
    HsTime = ui::Forme(temps).Ajoute<QScrollBar>("HsTime", 120, 800, 3200, 255);
    HsTime->setOrientation(Qt::Horizontal);
    // Set before the connection: raising the minimum to 1 moves the value from 0 and emits
    // valueChanged, whose handler needs LblTime, created only below.
    HsTime->setRange(1, 60);
    connect(HsTime, &QScrollBar::valueChanged, this, &frmAVendre::HsTime_Change);
    LblTime = ui::Etiquette(temps, QString(), 120, 1200, 3200, 255, "LblTime");
    CmdOK = ui::Bouton(FrameAgr, "CmdOK", QStringLiteral("OK"), 120, 2450, 1215, 420);
    CmdClose = ui::Bouton(FrameAgr, "CmdClose", QStringLiteral("Fermer"), 2000, 2450, 1215, 420);
    CmdExit = ui::Bouton(FrameAgr, "CmdExit", QStringLiteral("Quitter"), 3880, 2450, 1215, 420);
    connect(CmdOK, &QPushButton::clicked, this, &frmAVendre::CmdOK_Click);
    connect(CmdClose, &QPushButton::clicked, this, &frmAVendre::CmdClose_Click);
    connect(CmdExit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    connect(&Timer1, &QTimer::timeout, this, &frmAVendre::Timer1_Timer);
    Charge();
}

// Restores the saved options and shows the panel. While chargee_ is false the handlers apply a
// value without saving it back, and choosing a size does not start the board.
void frmAVendre::Charge() {
    chargee_ = false;
    Timer1.stop();
    setWindowState(windowState() | Qt::WindowMaximized);
    Dimension_Pic1();
    FrameAgr->show();
    FrameAgr->raise();
    Pic1->hide();
    PageCourante = 1;
    NbrPages = 1;
    const bool secondes =
        ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("AVSec"), 2, true).toBool();
    OptTime[secondes ? 0 : 1]->setChecked(true);
    // Goes before HsTime_Change, which needs Unite for the interval and the label.
    OptTime_Click(secondes ? 0 : 1);
    // Brings a stored value into the scroll bar's range: 0 becomes 1 and 90 becomes 60.
    const int valeur = std::clamp(
        ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("AVTime"), 1, 10).toInt(), 1, 60);
    // Signals are held back and the handler called once by hand, because setValue emits nothing
    // when the value is unchanged and the label would then stay empty.
    HsTime->blockSignals(true);
    HsTime->setValue(valeur);
    HsTime->blockSignals(false);
    HsTime_Change();
    const int taille =
        std::clamp(ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("AVSize"), 1, 2).toInt(), 0, 4);
    OPtAgr[taille]->setChecked(true);
    OPtAgr_Click(taille);
    chargee_ = true;
}

void frmAVendre::OptTime_Click(int index) {
    Unite = index == 0 ? 1 : 60;
    if (chargee_)
        ModVOLYRA::Garde("frmAVendre.OptTime_Click", [&] {
            ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("AVSec"),
                                   QStringLiteral("Oui=Secondes Non=Minutes"), 0, index == 0);
        });
}

void frmAVendre::HsTime_Change() {
    ModVOLYRA::Garde("frmAVendre.HsTime_Change", [&] {
        if (chargee_)
            ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("AVTime"),
                                   QStringLiteral("Nombre Secondes ou Minutes"), HsTime->value(), false);
        // In minutes as asked: no cap at 65.5 seconds.
        Timer1.setInterval(IntervalleAffichage(Unite, HsTime->value()));
        LblTime->setText(QString::number(HsTime->value()) +
                         (Unite == 1 ? QStringLiteral(" secondes") : QStringLiteral(" minutes")));
    });
}

void frmAVendre::OPtAgr_Click(int index) {
    if (chargee_)
        ModVOLYRA::Garde("frmAVendre.OPtAgr_Click", [&] {
            ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("AVSize"),
                                   QStringLiteral("Index Taille Police"), index, false);
        });
    Taille = TailleOption(index);
    // Picking a size starts the board at once, without pressing OK.
    if (chargee_) CmdOK_Click();
}

// The first page is drawn before the timer starts, so it stays up for a full interval. Focus goes
// to the board so that a key can stop it.
void frmAVendre::CmdOK_Click() {
    Dimension_Pic1();
    Pic1->show();
    FrameAgr->hide();
    PageCourante = 1;
    DessineGrille(true);
    Timer1.start();
    Pic1->setFocus();
}

void frmAVendre::CmdClose_Click() {
    chargee_ = false;
    Timer1.stop();
    close();
}

void frmAVendre::Pic1_Click() {
    Timer1.stop();
    Pic1->hide();
    FrameAgr->show();
    FrameAgr->raise();
}

// With 3 pages the order is 1, 2, 3, then 1 again with a new list. With a single page every tick
// reads the list again.
void frmAVendre::Timer1_Timer() {
    ++PageCourante;
    if (PageCourante > NbrPages) {
        PageCourante = 1;
        DessineGrille(true);
    } else {
        DessineGrille(false);
    }
}

void frmAVendre::Dimension_Pic1() {
    Pic1->setGeometry(0, 0, static_cast<int>(width() * 0.98), static_cast<int>(height() * 0.98));
}

void frmAVendre::DessineGrille(bool fresh) {
    ModVOLYRA::Garde("frmAVendre.DessineGrille", [&] {
        CagesPage.clear();
        Titre.clear();
        // The board only draws full screen.
        if (!(windowState() & Qt::WindowMaximized)) {
            Pic1->update();
            return;
        }
        Dimension_Pic1();
        // The reverse of the painting scale: at 96 dpi, 1920 pixels are 28800 twips, the unit of
        // the cell sizes.
        const double twipsX = 1440.0 / Pic1->logicalDpiX(), twipsY = 1440.0 / Pic1->logicalDpiY();
        if (fresh) {
            cages_ = CagesAVendre(ModVOLYRA::Db);
            suivante_ = 0;
        }
        Plan = PlanifieTableau(Pic1->height() * twipsY, Pic1->width() * twipsX, Taille,
                               static_cast<int>(cages_.size()));
        CagesPage.clear();
        Titre.clear();
        if (!cages_.empty() && Plan.parPage > 0) {
            // The total is fixed when the list is read and kept for the whole round.
            if (fresh) NbrPages = Plan.pages;
            // suivante_ is the index of the first cage not yet shown. With 45 cages and 20 per
            // page it goes 0, 20, 40, 45, and min keeps the last page to its 5 cages.
            const size_t fin = std::min(cages_.size(), suivante_ + static_cast<size_t>(Plan.parPage));
            CagesPage.assign(cages_.begin() + static_cast<std::ptrdiff_t>(suivante_),
                             cages_.begin() + static_cast<std::ptrdiff_t>(fin));
            suivante_ = fin;
            Titre = QStringLiteral("Cage restant à vendre à ") +
                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") +
                    QString::number(PageCourante) + QLatin1Char('/') + QString::number(NbrPages);
        }
        Pic1->update();
    });
}

void frmAVendre::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Dimension_Pic1();
}

// Returning true swallows the press, so the one that stops the board does nothing else; other
// events go on as usual.
bool frmAVendre::eventFilter(QObject* o, QEvent* e) {
    if (o == Pic1 && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)) {
        Pic1_Click();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
