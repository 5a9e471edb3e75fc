#pragma once
// The controls of a record frame bound to the members of the record they show, written once and
// used both ways: Ecrit fills the controls from a record, Lit fills a record from the controls
// (the refusal text of the first box that does not read), Differe tells whether the controls
// show something else than a record, and Suit calls back on each change the user makes (of a
// pair of options, on each change of the pair).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

template <class R> class Liaison {
public:
    // A text member in a box, a check box or a combo box (its text).
    Liaison& Texte(QLineEdit* z, QString R::*m) {
        return Champ<QString>(
            z, m, [](const QString& v) { return v; }, [](const QString& t) { return std::optional(t); });
    }
    Liaison& Texte(QPlainTextEdit* z, QString R::*m) {
        return Membre(
            z, m, &QPlainTextEdit::textChanged, [z] { return z->toPlainText(); },
            [z](const QString& v) { z->setPlainText(v); });
    }
    Liaison& Texte(QComboBox* c, QString R::*m) {
        return Membre(
            c, m, &QComboBox::currentTextChanged, [c] { return c->currentText(); },
            [c](const QString& v) { c->setCurrentText(v); });
    }
    Liaison& Case(QCheckBox* b, bool R::*m) {
        return Membre(
            b, m, &QCheckBox::clicked, [b] { return b->isChecked(); }, [b](bool v) { b->setChecked(v); });
    }
    // A yes/no member in a pair of options, "Non" and "Oui".
    Liaison& OuiNon(QRadioButton* non, QRadioButton* oui, bool R::*m) {
        return Membre(
            oui, m, &QRadioButton::toggled, [oui] { return oui->isChecked(); },
            [non, oui](bool v) { (v ? oui : non)->setChecked(true); });
    }
    // A whole number within bornes; an empty box reads `vide` when given, else is refused as any
    // other text that is no such number, with `refus`.
    Liaison& Entier(QLineEdit* z, int R::*m, int mini, int maxi, const QString& refus,
                    std::optional<int> vide = std::nullopt) {
        return Champ<int>(
            z, m, [](const int& v) { return QString::number(v); },
            [mini, maxi, vide](const QString& t) -> std::optional<int> {
                if (t.trimmed().isEmpty()) return vide;
                bool ok = false;
                const int n = t.trimmed().toInt(&ok);
                if (!ok || n < mini || n > maxi) return std::nullopt;
                return n;
            },
            refus);
    }
    // Any member in a box, through its text form and its reading (nothing: refused with `refus`).
    template <class T>
    Liaison& Champ(QLineEdit* z, T R::*m, std::function<QString(const T&)> texte,
                   std::function<std::optional<T>(const QString&)> lecture,
                   const QString& refus = QString()) {
        liens_.push_back(
            {[z, m, texte](const R& r) { z->setText(texte(r.*m)); },
             [z, m, lecture, refus](R& r) {
                 const std::optional<T> v = lecture(z->text());
                 if (!v) return refus.isEmpty() ? QStringLiteral("Valeur invalide") : refus;
                 r.*m = *v;
                 return QString();
             },
             [z, m, texte](const R& r) { return z->text() != texte(r.*m); },
             [z](const std::function<void()>& f) { QObject::connect(z, &QLineEdit::textEdited, z, f); }});
        return *this;
    }

    void Ecrit(const R& r) const {
        for (const Lien& l : liens_) l.ecrit(r);
    }
    // Fills r from the controls; the refusal text of the first that does not read, or "".
    QString Lit(R& r) const {
        for (const Lien& l : liens_)
            if (QString m = l.lit(r); !m.isEmpty()) return m;
        return QString();
    }
    bool Differe(const R& r) const {
        for (const Lien& l : liens_)
            if (l.differe(r)) return true;
        return false;
    }
    // f runs on each change the user makes in a bound control (typing, a click).
    void Suit(const std::function<void()>& f) const {
        for (const Lien& l : liens_) l.suit(f);
    }

private:
    // A member shown as is by a control that always reads: its value, how it is set, the change
    // signal the user's changes send.
    template <class T, class W, class Signal, class Lire, class Ecrire>
    Liaison& Membre(W* w, T R::*m, Signal signal, Lire lire, Ecrire ecrire) {
        liens_.push_back(
            {[m, ecrire](const R& r) { ecrire(r.*m); },
             [m, lire](R& r) {
                 r.*m = lire();
                 return QString();
             },
             [m, lire](const R& r) { return lire() != r.*m; },
             [w, signal](const std::function<void()>& f) { QObject::connect(w, signal, w, f); }});
        return *this;
    }
    struct Lien {
        std::function<void(const R&)> ecrit;
        std::function<QString(R&)> lit;
        std::function<bool(const R&)> differe;
        std::function<void(const std::function<void()>&)> suit;
    };
    std::vector<Lien> liens_;
};

} // namespace ui
