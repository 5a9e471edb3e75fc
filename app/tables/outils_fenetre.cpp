#include "app/tables/outils_fenetre.h"

#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace VolyraTables::Fenetre {

namespace {
template <class W> W* nomme(W* w, const char* nom) {
    if (nom) ui::Forme::Nomme(w, nom);
    return w;
}

class Filtre : public QObject {
public:
    Filtre(QLineEdit* zone, std::function<int(int&)> f) : QObject(zone), zone_(zone), f_(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backspace) {
            int c = 8;
            return f_(c) == 0;
        }
        const QString t = k->text();
        if (t.size() != 1 || t[0].unicode() < 32 || (k->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(o, e);
        int c = t[0].unicode();
        const int avant = c;
        const int r = f_(c);
        if (r == 0) return true;
        if (r != avant) {
            zone_->insert(QString(QChar(r)));
            return true;
        }
        return false;
    }

private:
    QLineEdit* zone_;
    std::function<int(int&)> f_;
};

class Selection : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            if (auto* z = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, z, [z] { z->selectAll(); });
        return QObject::eventFilter(o, e);
    }
};
} // namespace

void Place(QWidget* w, int g, int h, int l, int ht) {
    ui::Forme::Deplace(w, g, h, l, ht);
}

QPushButton* Bouton(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht) {
    auto* b = nomme(new QPushButton(legende, parent), nom);
    b->setAutoDefault(false);
    Place(b, g, h, l, ht);
    return b;
}

QLineEdit* Zone(QWidget* parent, const char* nom, int g, int h, int l, int ht, int longueurMax) {
    auto* z = nomme(new QLineEdit(parent), nom);
    if (longueurMax > 0) z->setMaxLength(longueurMax);
    Place(z, g, h, l, ht);
    SelectionAuFocus(z);
    return z;
}

QLabel* Etiquette(QWidget* parent, const QString& texte, int g, int h, int l, int ht, const char* nom) {
    auto* e = nomme(new QLabel(texte, parent), nom);
    e->setWordWrap(true);
    Place(e, g, h, l, ht);
    return e;
}

QCheckBox* Case(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht) {
    auto* c = nomme(new QCheckBox(legende, parent), nom);
    Place(c, g, h, l, ht);
    return c;
}

QGroupBox* Cadre(QWidget* parent, const char* nom, const QString& legende, int g, int h, int l, int ht) {
    auto* c = nomme(new QGroupBox(legende, parent), nom);
    Place(c, g, h, l, ht);
    return c;
}

ui::GrilleFlex* Grille(QWidget* parent, const char* nom, int g, int h, int l, int ht) {
    auto* t = ui::Forme(parent).Ajoute<ui::GrilleFlex>(nom, g, h, l, ht);
    t->SetSelectionMode(ui::flexSelectionByRow);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

void EnteteGrille(ui::GrilleFlex* g, const QStringList& legendes, const std::vector<int>& largeurs) {
    g->SetRows(1);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetCols(static_cast<int>(legendes.size()));
    g->Clear();
    for (int c = 0; c < g->Cols(); ++c) {
        g->SetTextMatrix(0, c, legendes[c]);
        g->SetColAlignment(c, ui::flexAlignLeftCenter);
        g->SetColWidth(c, c < static_cast<int>(largeurs.size()) ? largeurs[static_cast<size_t>(c)] : -1);
    }
}

int AjouteLigne(ui::GrilleFlex* g, const QStringList& cellules) {
    // Cell by cell rather than AddItem: a tab inside a name must not shift the columns.
    const int r = g->Rows();
    g->SetRows(r + 1);
    for (int c = 0; c < cellules.size() && c < g->Cols(); ++c) g->SetTextMatrix(r, c, cellules[c]);
    return r;
}

void ColoreLigne(ui::GrilleFlex* g, int ligne, const QColor& fond, const QColor& texte) {
    ui::ModeleGrille* m = g->Modele();
    for (int c = 0; c < g->Cols(); ++c) {
        ui::ModeleGrille::Cellule& cellule = m->CelluleModifiable(ligne, c);
        cellule.fond = fond;
        cellule.encre = texte;
    }
    m->Change(ligne, 0, ligne, g->Cols() - 1);
}

void ColoreSuppression(ui::GrilleFlex* g, int ligne, bool aSupprimer) {
    if (aSupprimer)
        ColoreLigne(g, ligne, QColor(255, 0, 0), QColor(255, 255, 255));
    else
        ColoreLigne(g, ligne, QColor(255, 255, 255), QColor(0, 0, 0));
}

int LigneCourante(const ui::GrilleFlex* g) {
    const int r = g->Row();
    return r >= g->FixedRows() && r < g->Rows() ? r : -1;
}

void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre) {
    zone->installEventFilter(new Filtre(zone, std::move(filtre)));
}

void SelectionAuFocus(QLineEdit* zone) {
    zone->installEventFilter(new Selection(zone));
}

} // namespace VolyraTables::Fenetre
