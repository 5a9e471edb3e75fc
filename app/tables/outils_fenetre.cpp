#include "app/tables/outils_fenetre.h"

#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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

class Entree : public QObject {
public:
    Entree(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> action_;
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

QTableWidget* Grille(QWidget* parent, const char* nom, int g, int h, int l, int ht) {
    auto* t = nomme(new QTableWidget(parent), nom);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    Place(t, g, h, l, ht);
    return t;
}

void EnteteGrille(QTableWidget* g, const QStringList& legendes, const std::vector<int>& largeurs) {
    g->clear();
    g->setRowCount(0);
    g->setColumnCount(static_cast<int>(legendes.size()));
    g->setHorizontalHeaderLabels(legendes);
    for (int c = 0; c < static_cast<int>(largeurs.size()); ++c) {
        g->setColumnHidden(c, largeurs[static_cast<size_t>(c)] <= 1);
        g->setColumnWidth(c, ui::Pixels(largeurs[static_cast<size_t>(c)]));
    }
}

int AjouteLigne(QTableWidget* g, const QStringList& cellules) {
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < cellules.size() && c < g->columnCount(); ++c)
        g->setItem(r, c, new QTableWidgetItem(cellules[c]));
    return r;
}

void ColoreLigne(QTableWidget* g, int ligne, const QColor& fond, const QColor& texte) {
    for (int c = 0; c < g->columnCount(); ++c) {
        QTableWidgetItem* it = g->item(ligne, c);
        if (!it) g->setItem(ligne, c, it = new QTableWidgetItem);
        it->setBackground(fond);
        it->setForeground(texte);
    }
}

void ColoreSuppression(QTableWidget* g, int ligne, bool aSupprimer) {
    if (aSupprimer)
        ColoreLigne(g, ligne, QColor(255, 0, 0), QColor(255, 255, 255));
    else
        ColoreLigne(g, ligne, QColor(255, 255, 255), QColor(0, 0, 0));
}

QString Cellule(const QTableWidget* g, int ligne, int colonne) {
    const QTableWidgetItem* it = g->item(ligne, colonne);
    return it ? it->text() : QString();
}

void EcritCellule(QTableWidget* g, int ligne, int colonne, const QString& texte) {
    QTableWidgetItem* it = g->item(ligne, colonne);
    if (!it)
        g->setItem(ligne, colonne, new QTableWidgetItem(texte));
    else
        it->setText(texte);
}

int LigneCourante(const QTableWidget* g) {
    const int r = g->currentRow();
    return r >= 0 && r < g->rowCount() ? r : -1;
}

void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre) {
    zone->installEventFilter(new Filtre(zone, std::move(filtre)));
}

void SurEntree(QTableWidget* g, std::function<void()> action) {
    g->installEventFilter(new Entree(g, std::move(action)));
}

void SelectionAuFocus(QLineEdit* zone) {
    zone->installEventFilter(new Selection(zone));
}

} // namespace VolyraTables::Fenetre
