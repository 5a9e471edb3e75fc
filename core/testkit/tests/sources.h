#pragma once
// The program sources of the tree, for the checks that read them: each .h and .cpp file below the
// folders named, by its path from the source root, as UTF-8 text.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

#ifndef VOLYRA_SOURCE_DIR
#error "VOLYRA_SOURCE_DIR names the source tree"
#endif

namespace testkit {

// `avecTests`: the test folders too (a check of every literal); without them, the programs alone.
inline std::map<QString, QString> Sources(const QStringList& dossiers, bool avecTests = false) {
    std::map<QString, QString> sources;
    const QDir racine(QStringLiteral(VOLYRA_SOURCE_DIR));
    for (const QString& d : dossiers)
        for (QDirIterator it(racine.filePath(d), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString chemin = it.next();
            const QString relatif = racine.relativeFilePath(chemin);
            if (!avecTests && relatif.contains(QLatin1String("/tests/"))) continue;
            QFile f(chemin);
            if (!f.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "illisible : " << relatif.toStdString();
                continue;
            }
            sources[relatif] = QString::fromUtf8(f.readAll());
        }
    return sources;
}

} // namespace testkit
