#include "core/common/fonction.h"

#include "platform/dao/currency.h"
#include "platform/shell/shell.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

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
    if (!QFileInfo(real).isFile()) return false;
    QFile f(real);
    return f.open(QIODevice::ReadOnly);
}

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
        if (c == QLatin1Char(' ')) {
            debut = true;
        } else if (debut) {
            c = c.toUpper();
            debut = false;
        }
    }
    return out;
}

QString CStr(const QVariant& valeur) {
    if (valeur.isNull() || !valeur.isValid()) return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int type = valeur.typeId();
    if (type == qMetaTypeId<dao::Currency>())
        return valeur.value<dao::Currency>().toString().replace(QLatin1Char('.'), locale.decimalPoint());
    switch (type) {
    case QMetaType::Bool:
        return valeur.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case QMetaType::Float:
        return locale.toString(static_cast<double>(valeur.toFloat()), 'g', 7);
    case QMetaType::Double:
        return locale.toString(valeur.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::LongLong:
        return QString::number(valeur.toLongLong());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime d = valeur.toDateTime();
        QString texte = locale.toString(d.date(), QLocale::ShortFormat);
        if (d.time() != QTime(0, 0))
            texte += QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss"));
        return texte;
    }
    default:
        break;
    }
    return valeur.toString();
}

} // namespace ModFonction
