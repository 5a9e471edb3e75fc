#include "core/common/fonction.h"

#include "platform/shell/shell.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace ModFonction
