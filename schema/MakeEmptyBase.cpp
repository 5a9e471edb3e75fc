// Writes the empty show database shipped with the programs: MakeEmptyBase <file>.
// The base is made beside the target under a temporary name and then renamed over it, so that
// a failed run leaves the previous file whole.
#include "schema/create.h"
#include "schema/showdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "MakeEmptyBase : %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) return Fail(QStringLiteral("usage : MakeEmptyBase <fichier de la base>"));

    const QFileInfo target(args.at(1));
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) return Fail(QStringLiteral("impossible de créer le dossier %1").arg(folder));

    QTemporaryDir work(folder + QStringLiteral("/.MakeEmptyBase-XXXXXX"));
    if (!work.isValid())
        return Fail(QStringLiteral("impossible de créer un dossier de travail dans %1").arg(folder));
    const QString made = work.filePath(target.fileName());
    try {
        schema::CreateDatabase(made, schema::ShowDatabase()).Close();
    } catch (const dao::Error& e) {
        return Fail(QStringLiteral("la base %1 n'a pas pu être créée (erreur %2 : %3)")
                        .arg(target.absoluteFilePath())
                        .arg(e.Number())
                        .arg(e.Description()));
    }
    std::error_code ec;
    std::filesystem::rename(made.toStdString(), target.absoluteFilePath().toStdString(), ec);
    if (ec)
        return Fail(QStringLiteral("impossible de remplacer %1 : %2")
                        .arg(target.absoluteFilePath(), QString::fromLocal8Bit(ec.message().c_str())));
    return 0;
}
