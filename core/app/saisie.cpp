/*
 * Keeps number and phone fields in shape, key by key while the user types and as a whole text
 * afterwards. A key filter answers the code to keep or 0, and FiltreTouches puts such a filter in
 * front of a box's key presses. The text functions first reduce what was typed to plain digits,
 * then lay the phone mask over them. MasqueTelActif, read at each call, decides whether the phone
 * functions mask the number or hold the text to its maximum length.
 */
#include "core/app/saisie.h"

#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>

namespace ModVOLYRA {

// Called without a test for an empty function, so whatever replaces it must be callable.
std::function<void()> Bip = [] { ui::Beep(); };

namespace {

// Backspace as a character code; the filters let it through so that a field can still be
// corrected.
constexpr int Retour = 8;

bool chiffre(int touche) {
    return touche >= '0' && touche <= '9';
}

int refuse() {
    Bip();
    return 0;
}

// The plain form of a number: sign, digits, "." for the decimals; empty when the text is none.
QString nombreDe(const QString& texte) {
    QString t = texte.trimmed();
    QString out;
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) out += t[i++];
    bool chiffres = false, separateur = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
            chiffres = true;
        } else if ((c == QLatin1Char(' ') || c == QChar(0xA0) || c == QChar(0x202F)) && chiffres &&
                   !separateur) {
            continue; // blanks between digit groups
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separateur) {
            // A second separator falls through to the refusal: "1 234,5" gives "1234.5", but
            // "1.234,5" is no number.
            out += QLatin1Char('.');
            separateur = true;
        } else {
            return {};
        }
    }
    // A lone sign or separator has no digit and is refused, while "5," passes as "5.".
    return chiffres ? out : QString();
}

// The digits of the whole part of a number, without leading zeros ("0" for zero).
QString chiffresEntiers(const QString& nombre) {
    // "-007.50" gives "7"; ".5" has nothing before the point and ends as "0".
    QString d = nombre.section(QLatin1Char('.'), 0, 0);
    d.remove(QLatin1Char('-')).remove(QLatin1Char('+'));
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

// The digits written through the mask, filling its digit positions from the right: "0" always
// written, "#" only where there is a digit, other characters copied; digits beyond the leftmost
// position come before it.
QString appliqueMasque(const QString& chiffres, const QString& masque) {
    QString out;
    // Counts the digits still to place, and so also gives the index just after the next one to
    // take.
    int reste = static_cast<int>(chiffres.size());
    for (int i = static_cast<int>(masque.size()) - 1; i >= 0; --i) {
        const QChar m = masque[i];
        if (m == QLatin1Char('0') || m == QLatin1Char('#')) {
            if (reste > 0)
                out.prepend(chiffres[--reste]);
            else if (m == QLatin1Char('0'))
                out.prepend(QLatin1Char('0'));
        } else {
            // Copied even once the digits have run out: "12" through "## ##" gives " 12", with the
            // blank in front.
            out.prepend(m);
        }
    }
    // "612345678" through "00 00 00 00 00" gives "06 12 34 56 78"; "1234" through "00" keeps its
    // extra "12" in front and gives "1234".
    return chiffres.left(reste) + out;
}

// The runtime's reading of the leading number of a text: digits from the left, blanks skipped.
QString valeurEnTete(const QString& texte) {
    QString d;
    for (const QChar c : texte) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
        // A sign or a separator ends the reading too: "12,5" gives "12" and "-5" gives "0".
        if (!(c.isDigit() && c.unicode() < 128)) break;
        d += c;
    }
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

} // namespace

bool EstNumerique(const QString& texte) {
    return !nombreDe(texte).isEmpty();
}

QString ValeurEnTete(const QString& texte) {
    return valeurEnTete(texte);
}

int FiltreChiffre(int& touche) {
    if (chiffre(touche) || touche == Retour) return touche;
    return refuse();
}

int FiltreNumDecimal(int& touche) {
    // Changed before the test below, which knows the comma alone. The filter judges one key
    // without seeing the text, so it is nombreDe that refuses "1,,5".
    if (touche == '.') touche = ',';
    if (chiffre(touche) || touche == ',' || touche == Retour) return touche;
    return refuse();
}

QString ControleNumerique(const QString& texte) {
    // Set before the test, so that a caller reading Reponse after a numeric text does not find the
    // answer to an earlier question.
    Reponse = ui::vbNo;
    if (EstNumerique(texte)) return texte;
    Reponse =
        ui::dialogs().MsgBox(QStringLiteral("Le champs n'est pas numérique\nVoulez vous le remettre à zéro"),
                             ui::vbYesNo + ui::vbQuestion, QStringLiteral("Controle Numérique"));
    return Reponse == ui::vbYes ? QStringLiteral("0") : texte;
}

QString FormatTelephone(const QString& texte, const QString& masque) {
    if (!MasqueTelActif) return texte;
    const QString nombre = nombreDe(texte);
    if (nombre.isEmpty()) return texte;
    // The sign, the decimals and the leading zeros drop out here; the "0" positions of the mask
    // write the zeros again, so a number already masked with blanks comes out the same.
    return appliqueMasque(chiffresEntiers(nombre), masque);
}

void SelectionTexteMasque(QLineEdit* zone, int n) {
    const int longueur = static_cast<int>(zone->text().size());
    // Without the mask, just the excess is selected: 12 characters for n = 10 select the last two,
    // and the next key replaces them.
    if (!MasqueTelActif && longueur > n)
        zone->setSelection(n, longueur - n);
    else
        zone->setSelection(0, longueur);
}

void ControleLongueur(QLineEdit* zone, int n) {
    const QString texte = zone->text();
    // Without the mask every character counts, blanks included; the user is sent back to the field
    // and the text stays as typed.
    if (!MasqueTelActif && texte.size() > n) {
        ui::dialogs().MsgBox(QStringLiteral("ATTENTION %1 caractères maximum").arg(n), ui::vbOKOnly,
                             TitreApplication());
        zone->setFocus();
        return;
    }
    const QString nombre = valeurEnTete(texte);
    // Digits are counted here, without leading zeros. With the mask off the text already fits in
    // n, so this beep is heard with the mask on, and the number is still masked.
    if (nombre.size() > n) Bip();
    // Needs three digits after leading zeros are dropped: "06" counts as one and is left as typed.
    if (MasqueTelActif && nombre.size() > 2) zone->setText(appliqueMasque(nombre, MasqueTel));
}

bool ControleMail(const QString& adresse) {
    return ModFonction::ControleMail(adresse);
}

} // namespace ModVOLYRA

namespace ModFonction {

int FiltreDecimal(int& touche, bool decimales, bool pointVirgule) {
    if (touche == '.') {
        if (!decimales)
            ModVOLYRA::Bip();
        else if (pointVirgule)
            touche = ',';
    }
    if (touche == ',' && !decimales) {
        ModVOLYRA::Bip();
        return 0;
    }
    // A comma that gets this far has decimales on. A point still unchanged, because pointVirgule
    // is off, is refused below.
    if ((touche >= '0' && touche <= '9') || touche == ',' || touche == 8) return touche;
    ModVOLYRA::Bip();
    return 0;
}

void SelectionneTexte(QLineEdit* zone) {
    zone->setSelection(0, static_cast<int>(zone->text().size()));
}

namespace {
// A child of its box, which deletes it, so no one else has to free it. Returning true from
// eventFilter keeps the key from the box, false lets the box handle it.
class Filtre : public QObject {
public:
    Filtre(QLineEdit* zone, std::function<int(int&)> f, QString pourquoi)
        : QObject(zone), zone_(zone), f_(std::move(f)), pourquoi_(std::move(pourquoi)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        // Handled before the test on printable text, which would let it pass without asking the
        // filter.
        if (k->key() == Qt::Key_Backspace) {
            int c = 8;
            return f_(c) == 0;
        }
        const QString t = k->text();
        // Arrows, Tab, Enter and Ctrl shortcuts type no single printable character and go on to
        // the box unfiltered.
        if (t.size() != 1 || t[0].unicode() < 32 || (k->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(o, e);
        int c = t[0].unicode();
        // The filter may write into c, so the typed code is kept apart to tell whether the key was
        // changed.
        const int avant = c;
        const int r = f_(c);
        if (r == 0) {
            if (!pourquoi_.isEmpty())
                QToolTip::showText(zone_->mapToGlobal(QPoint(0, zone_->height())), pourquoi_, zone_);
            return true;
        }
        if (r != avant) {
            // The changed character is inserted by hand, replacing any selection as typing would;
            // the original key is then swallowed, or both would appear.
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
        // Selecting waits until the current event is over: on a mouse click, the press that
        // follows the focus would otherwise clear the selection. With z as context, the timer does
        // nothing if the box is gone by then.
        if (e->type() == QEvent::FocusIn)
            if (auto* z = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, z, [z] { z->selectAll(); });
        return QObject::eventFilter(o, e);
    }
};
} // namespace

void FiltreTouches(QLineEdit* zone, std::function<int(int&)> filtre, const QString& pourquoi) {
    zone->installEventFilter(new Filtre(zone, std::move(filtre), pourquoi));
}

void SelectionAuFocus(QLineEdit* zone) {
    zone->installEventFilter(new Selection(zone));
}

} // namespace ModFonction
