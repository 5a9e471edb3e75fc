/*
 * Builds the controls of the data windows, sets up and fills their grids, and watches the keys and
 * focus of their text boxes. The factories hand name and geometry to Forme, then add the settings
 * shared by that kind of control. The two event filters are children of the box they watch and are
 * destroyed with it. Rows enter a grid by one of two routes, depending on whether its redraw is
 * on.
 */
#include "platform/ui/controles.h"

#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>

namespace ui {

namespace {

// Runs f_ on each typed character before the box sees it; returning true from eventFilter keeps
// the key from the box. Keys that give no single printable character, such as arrows, and those
// pressed with Ctrl go on without asking f_.
class Filtre : public QObject {
public:
    Filtre(QLineEdit* zone, std::function<int(int&)> f, QString pourquoi)
        : QObject(zone), zone_(zone), f_(std::move(f)), pourquoi_(std::move(pourquoi)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        // Backspace is tested by key because its character code is below 32 and the test further
        // down would let it pass unasked. A refusal here shows no reason.
        if (k->key() == Qt::Key_Backspace) {
            int c = 8;
            return f_(c) == 0;
        }
        const QString t = k->text();
        if (t.size() != 1 || t[0].unicode() < 32 || (k->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(o, e);
        int c = t[0].unicode();
        // f_ takes its argument by reference and may change it, so the typed code is kept aside
        // for the comparison. If "." (46) comes back as 44, "," is inserted and the original key
        // is dropped.
        const int avant = c;
        const int r = f_(c);
        if (r == 0) {
            if (!pourquoi_.isEmpty())
                QToolTip::showText(zone_->mapToGlobal(QPoint(0, zone_->height())), pourquoi_, zone_);
            return true;
        }
        if (r != avant) {
            zone_->insert(QString(QChar(r)));
            return true;
        }
        return false;
    }

private:
    QLineEdit* zone_;
    std::function<int(int&)> f_;
    QString pourquoi_;
};

class Selection : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        // The selection waits for the next turn of the event loop, since the mouse press that gave
        // the focus would otherwise place the cursor and undo it. With z as context, the call is
        // dropped if the box is destroyed first.
        if (e->type() == QEvent::FocusIn)
            if (auto* z = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, z, [z] { z->selectAll(); });
        return QObject::eventFilter(o, e);
    }
};

} // namespace

QPushButton* Bouton(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l,
                    int ht) {
    auto* b = Forme(parent).Ajoute<QPushButton>(nom, g, h, l, ht, legende);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter could then
    // click one.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Zone(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht, int longueurMax) {
    auto* z = Forme(parent).Ajoute<QLineEdit>(nom, g, h, l, ht);
    if (longueurMax > 0) z->setMaxLength(longueurMax);
    SelectionAuFocus(z);
    return z;
}

QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht, QAnyStringView nom) {
    auto* e = Forme(parent).Ajoute<QLabel>(nom, g, h, l, ht, texte);
    e->setWordWrap(true);
    return e;
}

QCheckBox* Case(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht) {
    return Forme(parent).Ajoute<QCheckBox>(nom, g, h, l, ht, legende);
}

QRadioButton* Option(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l,
                     int ht) {
    return Forme(parent).Ajoute<QRadioButton>(nom, g, h, l, ht, legende);
}

QGroupBox* Cadre(QWidget* parent, QAnyStringView nom, const QString& legende, int g, int h, int l, int ht) {
    return Forme(parent).Ajoute<QGroupBox>(nom, g, h, l, ht, legende);
}

GrilleFlex* Grille(QWidget* parent, QAnyStringView nom, int g, int h, int l, int ht) {
    auto* t = Forme(parent).Ajoute<GrilleFlex>(nom, g, h, l, ht);
    // Two different methods, told apart by their first letter: the grid's own selection mode, then
    // the Qt one, which limits the selection to a single item.
    t->SetSelectionMode(flexSelectionByRow);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

namespace {
// The one row left is a fixed one, so LigneCourante gives -1 until a data row is added.
void entete(GrilleFlex* g, int colonnes) {
    g->SetRows(1);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetCols(colonnes);
    g->Clear();
}
} // namespace

void EnteteGrille(GrilleFlex* g, std::span<const Colonne> colonnes) {
    entete(g, static_cast<int>(colonnes.size()));
    for (int c = 0; c < g->Cols(); ++c) {
        const Colonne& col = colonnes[static_cast<size_t>(c)];
        g->SetTextMatrix(0, c, col.Legende());
        g->SetColAlignment(c, col.alignement);
        g->SetColWidth(c, col.largeur);
    }
}

void EnteteGrille(GrilleFlex* g, const QStringList& legendes, const std::vector<int>& largeurs) {
    std::vector<QByteArray> textes;
    std::vector<Colonne> colonnes;
    // Colonne keeps only a pointer to its caption, so textes owns the UTF-8 bytes and must outlive
    // the call below. It is filled completely before any pointer is taken. Missing widths become
    // -1: three captions with one width leave the last two columns at -1.
    for (const QString& l : legendes) textes.push_back(l.toUtf8());
    for (size_t c = 0; c < textes.size(); ++c)
        colonnes.push_back(
            {textes[c].constData(), c < largeurs.size() ? largeurs[c] : -1, flexAlignLeftCenter});
    EnteteGrille(g, colonnes);
}

QStringList Legendes(std::span<const Colonne> colonnes) {
    QStringList l;
    for (const Colonne& c : colonnes) l << c.Legende();
    return l;
}

void FondBlanc(QWidget* w) {
    // Without this a plain child widget does not paint its Window colour, and the white would not
    // show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

int AjouteLigne(GrilleFlex* g, const QStringList& cellules) {
    if (!g->Redraw()) {
        // Nothing is signalled meanwhile: the row is made whole and put in at once.
        ModeleGrille::Ligne ligne;
        // The row is as wide as the grid whatever the list holds: with 4 columns, 2 texts leave
        // two cells empty, and a fifth text is dropped.
        ligne.cellules.resize(static_cast<size_t>(g->Cols()));
        for (int c = 0; c < cellules.size() && c < g->Cols(); ++c)
            ligne.cellules[static_cast<size_t>(c)].texte = cellules[c];
        return AjouteLigne(g, std::move(ligne));
    }
    // Rows count from 0, so the old row count is the new row's number: 1 in a grid holding just
    // its captions.
    const int r = g->Rows();
    g->SetRows(r + 1);
    for (int c = 0; c < cellules.size() && c < g->Cols(); ++c) g->SetTextMatrix(r, c, cellules[c]);
    return r;
}

void ColoreLigne(GrilleFlex* g, int ligne, const QColor& fond, const QColor& texte) {
    ModeleGrille* m = g->Modele();
    for (int c = 0; c < g->Cols(); ++c) {
        // The cells are written straight into the model, and one Change then covers the whole row.
        ModeleGrille::Cellule& cellule = m->CelluleModifiable(ligne, c);
        cellule.fond = fond;
        cellule.encre = texte;
    }
    m->Change(ligne, 0, ligne, g->Cols() - 1);
}

void ColoreSuppression(GrilleFlex* g, int ligne, bool aSupprimer) {
    if (aSupprimer)
        ColoreLigne(g, ligne, QColor(255, 0, 0), QColor(255, 255, 255));
    else
        ColoreLigne(g, ligne, QColor(255, 255, 255), QColor(0, 0, 0));
}

int LigneCourante(const GrilleFlex* g) {
    const int r = g->Row();
    return r >= g->FixedRows() && r < g->Rows() ? r : -1;
}

void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi) {
    // A second call adds a filter and does not replace the first; Qt asks the last one installed
    // first.
    zone->installEventFilter(new Filtre(zone, std::move(filtre), pourquoi));
}

void SelectionAuFocus(QLineEdit* zone) {
    zone->installEventFilter(new Selection(zone));
}

} // namespace ui
