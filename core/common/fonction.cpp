/*
 * Helpers for paths, letter case, values written as text, XML text and mail addresses. They share
 * no changing state, so they can be called in any order. The file tests go through
 * shell::ResolveCase before asking the system, and the short form of CStr sets up a locale without
 * grouping, then hands over to the long one.
 */
#include "core/common/fonction.h"

#include "platform/dao/currency.h"
#include "platform/shell/shell.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace ModFonction {

namespace {
constexpr QChar kSep = QLatin1Char('/');
}

QString AjouteBackslash(const QString& path) {
    return path.endsWith(kSep) ? path : path + kSep;
}

bool DossierExiste(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(shell::ResolveCase(path)).isDir();
}

bool FichierExiste(const QString& path) {
    if (path.isEmpty()) return false;
    const QString real = shell::ResolveCase(path);
    // Asked without opening it: the file may be a database this program has open, whose locks a
    // descriptor closed here would end, or a pipe, whose opening would wait for a writer.
    return QFileInfo(real).isFile() && ::access(QFile::encodeName(real).constData(), R_OK) == 0;
}

// "a/b/c.txt" gives "a/b/" here and "c.txt" in ExtraireNomFile; the two parts joined give the path
// back.
QString ExtraireChemin(const QString& path) {
    const int i = path.lastIndexOf(kSep);
    return i < 0 ? QString() : path.left(i + 1);
}

QString ExtraireNomFile(const QString& path) {
    const int i = path.lastIndexOf(kSep);
    return i < 0 ? QString() : path.mid(i + 1);
}

QString Majuscules(const QString& texte) {
    QString out = texte;
    // QChar::toUpper maps one character to one: "ß" stays, where QString::toUpper would make it
    // "SS" and lengthen the text.
    for (QChar& c : out) c = c.toUpper();
    return out;
}

QString Minuscules(const QString& texte) {
    QString out = texte;
    for (QChar& c : out) c = c.toLower();
    return out;
}

QString PremiereLettreMajuscule(const QString& texte) {
    QString out = Minuscules(texte);
    bool debut = true;
    for (QChar& c : out) {
        // Compound names and elisions start a word too: Jean-Pierre, Lefèvre-Müller, D'Arc.
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019)) {
            // The flag holds until the next character that is not a separator, so several blanks
            // in a row do no harm. A digit uses it up: "3BIS" gives "3bis".
            debut = true;
        } else if (debut) {
            c = c.toUpper();
            debut = false;
        }
    }
    return out;
}

QString TexteSimple(float valeur, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Seven significant digits: 10000000 needs eight and takes the exponent form.
    return l.toString(static_cast<double>(valeur), 'G', 7);
}

QString CStr(const QVariant& valeur) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return CStr(valeur, locale);
}

QString CStr(const QVariant& valeur, const QLocale& locale, const QString& formatDate) {
    if (valeur.isNull() || !valeur.isValid()) return QString();
    const int type = valeur.typeId();
    // The id of this type is given at run time, so it cannot be a case label and is tested before
    // the switch.
    if (type == qMetaTypeId<dao::Currency>())
        return valeur.value<dao::Currency>().toString().replace(QLatin1Char('.'), locale.decimalPoint());
    switch (type) {
    case QMetaType::Bool:
        return valeur.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case QMetaType::Float:
        return TexteSimple(valeur.toFloat(), locale);
    case QMetaType::Double:
        // Fifteen digits hide the residue of binary fractions: 0.1 + 0.2 shows as 0.3, with the
        // locale's separator.
        return locale.toString(valeur.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::LongLong:
        // The character types are written as their number, not as a letter.
        return QString::number(valeur.toLongLong());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime d = valeur.toDateTime();
        QString texte = formatDate.isEmpty() ? locale.toString(d.date(), QLocale::ShortFormat)
                                             : locale.toString(d.date(), formatDate);
        // A plain QDate converts to midnight and so gets no time.
        if (d.time() != QTime(0, 0))
            texte += QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss"));
        return texte;
    }
    default:
        break;
    }
    return valeur.toString();
}

QString TexteXml(const QString& texte) {
    QString out;
    out.reserve(texte.size());
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the control characters XML allows. Surrogates
        // pass, so characters beyond U+FFFF stay whole. "&" and "<" pass too: escaping is left to
        // whoever writes the file.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF) continue;
        out += c;
    }
    return out;
}

bool ControleMail(const QString& adresse) {
    const qsizetype at = adresse.indexOf(QLatin1Char('@'));
    if (at < 0 || adresse.size() - at - 1 < 5) return false;
    // "+" is allowed: it is common in the local part ("jean+expo@…").
    static const QString interdits = QStringLiteral("*? éè&êà");
    for (const QChar c : adresse)
        if (interdits.contains(c)) return false;
    return true;
}

} // namespace ModFonction
