/*
 * Builds password records, turns them into stored text and back, and moves that text to and from
 * the registry. Writing goes from Construit through Encode to EcritValeur; reading goes from
 * LitValeur through Decode to MotPasse, which gives no password unless the layout fits. The first
 * character of the stored text, set by Encode, tells Decode how to undo it. Positions are fixed,
 * with the day at 0, the length at 8 and the password at 11, so a change of layout must be made in
 * the building and reading functions together.
 */
#include "platform/crypto/passrecord.h"

#include "platform/crypto/ansi.h"
#include "platform/error/runerror.h"
#include "platform/registry/registry.h"

#include <cmath>

namespace RecordMP {
namespace {

// Pads every record to the same length; its content carries no meaning.
const QString kRemplissage = QStringLiteral("kQ7vR2mXw9ZpL4tB8nJ3cF6hYd");

QString Jour(const QDate& jour) {
    return jour.toString(QStringLiteral("ddMMyyyy"));
}

// Only blanks are removed, as the record has always been read: a tab stays part of the password.
QString SansBlancs(const QString& texte) {
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut] == QLatin1Char(' ')) ++debut;
    while (fin > debut && texte[fin - 1] == QLatin1Char(' ')) --fin;
    return texte.mid(debut, fin - debut);
}

bool EstNombre(const QString& texte) {
    if (texte.isEmpty()) return false;
    // isDigit also accepts digits of other scripts; the bound at "9" leaves just ASCII 0 to 9.
    for (QChar c : texte)
        if (!c.isDigit() || c.unicode() > '9') return false;
    return true;
}

QString Decale(const QString& texte, int sens) {
    QByteArray octets = ansi::FromUnicode(texte);
    for (qsizetype i = 0; i < octets.size(); ++i) {
        // Positions count from 1: "AB" (65, 66) becomes 66 and 68, "BD", and sens -1 brings it
        // back. The sum is checked as an int because narrowing to char would wrap silently.
        const int code = static_cast<unsigned char>(octets[i]) + sens * static_cast<int>(i + 1);
        if (code < 0 || code > 255) runerror::Raise(runerror::BadCall);
        octets[i] = static_cast<char>(code);
    }
    return ansi::ToUnicode(octets);
}

} // namespace

QString Construit(const QString& motPasse, const QDate& jour) {
    const qsizetype n = motPasse.size();
    if (n > LongueurMax) runerror::Raise(runerror::BadCall);
    if (n == 0) return Jour(jour) + QStringLiteral("000") + kRemplissage;
    // "abc" gives 8 characters of day, "003", 3 of password and the filler from its index 3 on, 23
    // characters: 37 in all. Each filler character thus keeps its place at 11 plus its index,
    // which MotPasse relies on.
    return Jour(jour) + FormatNumero(static_cast<double>(n), 3, 0) + motPasse + kRemplissage.mid(n);
}

QString Crypte(clsCryptoFilterBox& filtre, const QString& phrase, const QString& texte) {
    filtre.InBuffer = texte;
    filtre.Password = phrase;
    filtre.Encrypt();
    return filtre.Status() == 1 ? filtre.OutBuffer() : QString();
}

QString Decrypte(clsCryptoFilterBox& filtre, const QString& phrase, const QString& texte) {
    filtre.InBuffer = texte;
    filtre.Password = phrase;
    filtre.Decrypt();
    return filtre.Status() == 1 ? filtre.OutBuffer() : QString();
}

QString Brouille(const QString& texte) {
    return Decale(texte, 1);
}

QString Debrouille(const QString& texte) {
    return Decale(texte, -1);
}

QString FormatNumero(double valeur, int largeur, int decimales) {
    // 1.5 with width 4 and one decimal becomes 15, then "0015"; 1234 with width 3 and no decimals
    // keeps "234".
    const QString chiffres = QString::number(std::llround(valeur * std::pow(10.0, decimales)));
    if (chiffres.size() > largeur) return chiffres.right(largeur);
    return chiffres.rightJustified(largeur, QLatin1Char('0'));
}

QString Encode(clsCryptoFilterBox& filtre, const QString& phrase, const QString& record, QString* phase) {
    auto etape = [phase](const char* texte) {
        if (phase) *phase = QString::fromLatin1(texte);
    };
    etape("Phase 2");
    const QString chiffre = Crypte(filtre, phrase, record);
    // An unchanged text means the filter did not encipher, so the record goes to the position
    // shift instead.
    if (chiffre != record) {
        etape("Phase 5");
        return QStringLiteral("Y") + chiffre;
    }
    etape("Phase 3");
    // The phase is set before the shift: if Brouille raises, the caller's log text still names the
    // step that was reached.
    const QString brouille = Brouille(record);
    etape("Phase 4");
    return QStringLiteral("X") + brouille;
}

QString Decode(clsCryptoFilterBox& filtre, const QString& phrase, const QString& valeur) {
    if (valeur.startsWith(QLatin1Char('X'))) return Debrouille(valeur.mid(1));
    if (valeur.startsWith(QLatin1Char('Y'))) return Decrypte(filtre, phrase, valeur.mid(1));
    // A bare record begins with the digits of its day, so it cannot be taken for an "X" or "Y"
    // value.
    return valeur;
}

std::optional<QString> MotPasse(const QString& record, const std::optional<QDate>& jour) {
    if (jour) {
        const QString date = record.left(8);
        if (!EstNombre(date) || date != Jour(*jour)) return std::nullopt;
    }
    const QString longueur = SansBlancs(record.mid(8, 3));
    // Digits alone, three at most, so toInt cannot fail or overflow and n is not negative.
    if (!EstNombre(longueur)) return std::nullopt;
    const int n = longueur.toInt();
    // The filler after the password is known: a record whose length or filler was altered (a
    // damaged value, another phrase) is no record, rather than another password.
    if (n > LongueurMax || record.mid(11 + n) != kRemplissage.mid(n)) return std::nullopt;
    return SansBlancs(record.mid(11, n));
}

// Filler characters have fixed places, so a raised length still passes the tail test of MotPasse.
// For "abc" with 003 read as 004, position 14 holds filler character 3, the one index n - 1 asks
// for: true. The bounds on n and on the size keep both at() calls in range.
bool DebordeSurRemplissage(const QString& record) {
    const QString longueur = SansBlancs(record.mid(8, 3));
    if (!EstNombre(longueur)) return false;
    const int n = longueur.toInt();
    // A tail of any length that matches the filler ends with this one character matching it.
    return n >= 1 && n <= LongueurMax && record.size() >= 11 + n &&
           record.at(10 + n) == kRemplissage.at(n - 1);
}

QString LitValeur(uint32_t root, const QString& key, const QString& name) {
    registry::Key k;
    if (registry::RegOpenKeyEx(root, key, k) != registry::ERROR_SUCCESS) return QString();
    registry::Value v;
    const long rc = registry::RegQueryValueEx(k, name, v);
    // Closed before the result is examined, so a missing value does not leave the key open.
    registry::RegCloseKey(k);
    if (rc != registry::ERROR_SUCCESS) return QString();
    switch (v.type) {
    case registry::REG_BINARY:
        return ansi::ToUnicode(v.bytes);
    case registry::REG_SZ:
    case registry::REG_EXPAND_SZ:
        // Without a NUL indexOf gives -1, and left(-1) returns the whole text.
        return v.text.left(v.text.indexOf(QChar(0)));
    case registry::REG_DWORD:
        // Read as signed: 0xFFFFFFFF gives "-1".
        return QString::number(static_cast<int32_t>(v.dword));
    default:
        return QString();
    }
}

long EcritValeur(uint32_t root, const QString& key, const QString& name, const QString& texte) {
    registry::Key k;
    if (const long rc = registry::RegCreateKeyEx(root, key, k); rc != registry::ERROR_SUCCESS) return rc;
    // The texts Encode makes consist of characters that have a byte in the code page, so LitValeur
    // gets the same text back.
    const long rc = registry::RegSetValueEx(k, name, registry::Value::Binary(ansi::FromUnicode(texte)));
    registry::RegCloseKey(k);
    return rc;
}

QString TexteStatut(long code) {
    // A refusal of the user's file says its own cause (damaged, beyond a bound, a folder in its
    // place), as the last write of this thread found it.
    if (code == registry::ERROR_BADDB || code == registry::ERROR_CANTWRITE ||
        code == registry::ERROR_NOT_ENOUGH_QUOTA)
        if (const QString pourquoi = registry::LastWriteRefusal(); !pourquoi.isEmpty())
            return QStringLiteral("La base de registre ne peut être écrite : %1.").arg(pourquoi);
    switch (code) {
    case registry::ERROR_FILE_NOT_FOUND:
        return QStringLiteral("Le fichier spécifié est introuvable.");
    case registry::ERROR_ACCESS_DENIED:
        return QStringLiteral("Accès refusé.");
    case registry::ERROR_INVALID_HANDLE:
        return QStringLiteral("Descripteur non valide.");
    case registry::ERROR_BADDB:
        return QStringLiteral("La base de registre est endommagée.");
    case registry::ERROR_CANTWRITE:
        return QStringLiteral("Impossible d'écrire dans la base de registre.");
    case registry::ERROR_NOT_ENOUGH_QUOTA:
        return QStringLiteral("Quota insuffisant pour traiter cette commande.");
    default:
        return QStringLiteral("Erreur système %1.").arg(code);
    }
}

} // namespace RecordMP
