// The window kit's parts that need no show state: column tables, status bar, binding, key filter.
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/liaison.h"
#include "platform/ui/listesaisie.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/touches.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr std::array<ui::Colonne, 3> Colonnes{{
    {"Code", 700, ui::flexAlignLeftCenter},
    {"Nom Récompense", 3500, ui::flexAlignCenterCenter},
    {"Caché", 1, ui::flexAlignRightCenter},
}};

TEST(KitColonnes, TheTableGivesTheHeaderItsCaptionsWidthsAndAlignments) {
    ui::GrilleFlex g;
    g.SetRows(5);
    g.SetTextMatrix(3, 0, QStringLiteral("vieux"));
    ui::EnteteGrille(&g, Colonnes);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
    ASSERT_EQ(g.Cols(), 3);
    for (int c = 0; c < 3; ++c) {
        const ui::Colonne& col = Colonnes[static_cast<size_t>(c)];
        EXPECT_EQ(g.TextMatrix(0, c), col.Legende());
        EXPECT_EQ(g.ColWidth(c), col.largeur);
        EXPECT_EQ(g.ColAlignment(c), col.alignement);
    }
    EXPECT_TRUE(g.isColumnHidden(2)); // width 1 hides the column, which keeps its texts
    EXPECT_EQ(ui::Legendes(Colonnes), (QStringList{"Code", "Nom Récompense", "Caché"}));
    // A row by cells: a tab inside a text does not shift the columns.
    const int r = ui::AjouteLigne(&g, {QStringLiteral("A\tB"), QStringLiteral("x")});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("A\tB"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("x"));
    EXPECT_EQ(ui::LigneCourante(&g), -1);
    g.SetRow(1);
    EXPECT_EQ(ui::LigneCourante(&g), 1);
    // With Redraw off the row is put in whole: the same cells, extra ones dropped, the view told
    // once Redraw is on again.
    g.SetRedraw(false);
    EXPECT_EQ(ui::AjouteLigne(&g, {QStringLiteral("A\tB"), QStringLiteral("x"), QStringLiteral("y"),
                                   QStringLiteral("de trop")}),
              2);
    EXPECT_EQ(g.Rows(), 3);
    g.SetRedraw(true);
    EXPECT_EQ(g.model()->rowCount(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("A\tB"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("x"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("y"));
    EXPECT_EQ(g.model()->data(g.model()->index(2, 1)).toString(), QStringLiteral("x"));
    // A row made whole by the caller, colours included, is put in the same way with Redraw on or
    // off, short of cells or not.
    for (const bool redessin : {true, false}) {
        const int n = g.Rows();
        ui::ModeleGrille::Ligne ligne;
        ligne.cellules.resize(2);
        ligne.cellules[0].texte = QStringLiteral("z");
        ligne.cellules[1].texte = QStringLiteral("w");
        ligne.cellules[1].fond = QColor(255, 0, 0);
        ligne.cellules[1].encre = QColor(255, 255, 255);
        g.SetRedraw(redessin);
        EXPECT_EQ(ui::AjouteLigne(&g, std::move(ligne)), n) << redessin;
        g.SetRedraw(true);
        ASSERT_EQ(g.model()->rowCount(), n + 1) << redessin;
        EXPECT_EQ(g.TextMatrix(n, 0), QStringLiteral("z"));
        EXPECT_EQ(g.TextMatrix(n, 1), QStringLiteral("w"));
        EXPECT_EQ(g.TextMatrix(n, 2), QString());
        const QModelIndex i = g.model()->index(n, 1);
        EXPECT_EQ(g.model()->data(i).toString(), QStringLiteral("w")) << redessin;
        EXPECT_EQ(g.model()->data(i, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(g.model()->data(i, Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
    }
}

TEST(KitBarreEtat, TheBarStaysAlongTheBottomAtTheWindowsWidth) {
    QWidget w;
    w.resize(ui::Pixels(9000), ui::Pixels(6000));
    auto* b = ui::Forme(&w).Ajoute<ui::BarreEtat>("Stb", 0, 5670, 9000, 330);
    b->AjoutePanneau("StbPanel1", 1500, 0);
    b->AjoutePanneau("StbPanel2");
    w.show();
    for (const QSize taille : {QSize(800, 500), QSize(400, 300), QSize(700, 650)}) {
        w.resize(taille);
        QApplication::processEvents();
        EXPECT_EQ(b->geometry().bottom(), w.height() - 1) << taille.width() << "x" << taille.height();
        EXPECT_EQ(b->width(), w.width());
        EXPECT_EQ(b->height(), ui::Pixels(330));
    }
    // Panels are counted from 1, as the designs count them; outside, nothing.
    EXPECT_EQ(b->Panneaux(), 2);
    b->SetTexte(2, QStringLiteral("25%"));
    EXPECT_EQ(b->Texte(2), QStringLiteral("25%"));
    EXPECT_EQ(b->Panneau(2)->objectName(), QStringLiteral("StbPanel2"));
    EXPECT_EQ(b->Panneau(0), nullptr);
    EXPECT_EQ(b->Panneau(3), nullptr);
    b->SetTexte(3, QStringLiteral("rien"));
    EXPECT_EQ(b->Texte(3), QString());
    // In a main window, it is the status bar the main window places.
    QMainWindow m;
    auto* s = new ui::BarreEtat(&m);
    m.setStatusBar(s);
    m.resize(600, 400);
    m.show();
    QApplication::processEvents();
    EXPECT_EQ(m.statusBar(), s);
    EXPECT_EQ(s->geometry().bottom(), m.height() - 1);
}

struct Fiche {
    QString nom;
    int nombre = 0;
    bool actif = false;
    QString note;
};

struct Cadre {
    QLineEdit nom, nombre;
    QCheckBox actif;
    QPlainTextEdit note;
    ui::Liaison<Fiche> liaison;
    Cadre() {
        liaison.Texte(&nom, &Fiche::nom)
            .Entier(&nombre, &Fiche::nombre, 0, 99, QStringLiteral("Le nombre n'est pas numérique"), 0)
            .Case(&actif, &Fiche::actif)
            .Texte(&note, &Fiche::note);
    }
};

TEST(KitLiaison, ControlsAndRecordGoBothWaysAndTellTheirDifferences) {
    Cadre c;
    const Fiche f{QStringLiteral("Bleu"), 12, true, QStringLiteral("ligne 1\nligne 2")};
    c.liaison.Ecrit(f);
    EXPECT_EQ(c.nom.text(), QStringLiteral("Bleu"));
    EXPECT_EQ(c.nombre.text(), QStringLiteral("12"));
    EXPECT_TRUE(c.actif.isChecked());
    EXPECT_EQ(c.note.toPlainText(), QStringLiteral("ligne 1\nligne 2"));
    EXPECT_FALSE(c.liaison.Differe(f));
    Fiche lue;
    EXPECT_EQ(c.liaison.Lit(lue), QString());
    EXPECT_EQ(lue.nom, f.nom);
    EXPECT_EQ(lue.nombre, f.nombre);
    EXPECT_EQ(lue.actif, f.actif);
    EXPECT_EQ(lue.note, f.note);

    // Each control on its own makes a difference.
    const std::function<void()> changes[] = {
        [&] { c.nom.setText(QStringLiteral("Rouge")); }, [&] { c.nombre.setText(QStringLiteral("13")); },
        [&] { c.actif.setChecked(false); }, [&] { c.note.setPlainText(QString()); }};
    for (const auto& change : changes) {
        c.liaison.Ecrit(f);
        change();
        EXPECT_TRUE(c.liaison.Differe(f));
    }

    // A box that does not read gives its refusal and leaves the member as it was; empty reads 0.
    struct Cas {
        const char* texte;
        bool lu;
        int nombre;
    } cas[] = {{"", true, 0}, {"7", true, 7}, {"abc", false, 5}, {"100", false, 5}, {"-1", false, 5}};
    for (const Cas& k : cas) {
        c.liaison.Ecrit(f);
        c.nombre.setText(QString::fromLatin1(k.texte));
        Fiche r;
        r.nombre = 5;
        EXPECT_EQ(c.liaison.Lit(r).isEmpty(), k.lu) << k.texte;
        EXPECT_EQ(r.nombre, k.nombre) << k.texte;
    }
}

TEST(KitLiaison, TheUsersChangesAreFollowed) {
    Cadre c;
    int changes = 0;
    c.liaison.Suit([&] { ++changes; });
    c.nom.setFocus();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&c.nom, &a);
    EXPECT_EQ(changes, 1);
    c.actif.click();
    EXPECT_EQ(changes, 2);
}

TEST(KitFiltre, TheFilterDropsChangesOrLetsThroughTheTypedKeys) {
    QLineEdit z;
    // Digits pass, "." becomes ",", everything else is dropped.
    ui::FiltreTouches(&z, [](int& k) {
        if (k == '.') return static_cast<int>(',');
        return (k >= '0' && k <= '9') || k == ',' || k == 8 ? k : 0;
    });
    for (const QString& t :
         {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("."), QStringLiteral("5")}) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(&z, &e);
    }
    EXPECT_EQ(z.text(), QStringLiteral("1,5"));
    QKeyEvent retour(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&z, &retour);
    EXPECT_EQ(z.text(), QStringLiteral("1,"));
}

// An editable box whose choice hides it, as a window's load does, in an active window with the
// focus in the box: each way of choosing runs the choice once, though the box then loses the focus
// with a typed text that names one of its items. Typing a name and leaving the box is no choice.
TEST(KitListeSaisie, EachChoiceRunsOnceAndLeavingTheBoxChoosesNothing) {
    const auto touches = &ui::test::Touches;
    const struct Cas {
        const char* nom;
        std::function<void(ui::ListeSaisie&, QPushButton&)> choisit;
        int choix;
    } cas[] = {
        {"whole text and Enter",
         [&](auto&, auto&) { touches(QApplication::focusWidget(), "MARTIN Paul", Qt::Key_Return); }, 1},
        {"Enter at the edit field",
         [&](ui::ListeSaisie& l, auto&) { touches(l.lineEdit(), "MARTIN Paul", Qt::Key_Enter); }, 1},
        {"start of a text and Enter",
         [&](auto&, auto&) { touches(QApplication::focusWidget(), "DUR", Qt::Key_Return); }, 1},
        {"pick from the list",
         [&](ui::ListeSaisie& l, auto&) {
             l.showPopup();
             ASSERT_TRUE(ui::test::Attend([&] { return l.view()->isVisible(); }));
             touches(QApplication::focusWidget(), "", Qt::Key_Down);
             touches(QApplication::focusWidget(), "", Qt::Key_Return);
         },
         1},
        {"the window's own choice on a text written",
         [](ui::ListeSaisie& l, auto&) {
             l.setEditText("MARTIN Paul");
             l.Choisit();
         },
         1},
        {"whole text typed, then another control",
         [&](auto&, QPushButton& b) {
             touches(QApplication::focusWidget(), "MARTIN Paul", std::nullopt);
             b.setFocus();
         },
         0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QWidget fenetre;
        auto* liste = new ui::ListeSaisie(&fenetre);
        auto* bouton = new QPushButton(QStringLiteral("Suite"), &fenetre);
        bouton->move(0, 40);
        liste->addItems({QStringLiteral("MARTIN Paul"), QStringLiteral("MARTINEZ Luc")});
        liste->setCurrentIndex(-1);
        liste->EntreeChoisit = true;
        int choix = 0;
        liste->Choix = [&] {
            ++choix;
            liste->hide();
        };
        fenetre.show();
        fenetre.activateWindow();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == &fenetre; }));
        liste->setFocus();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == liste; }));
        c.choisit(*liste, *bouton);
        EXPECT_EQ(choix, c.choix);
    }
}

} // namespace
