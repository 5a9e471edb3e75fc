#include "platform/word/office.h"

#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

namespace word {

namespace {

// Headless runs use a profile of their own, so that they neither wait for nor disturb an office
// window the user has open.
QString headlessProfile() {
    const QString dir = QDir::tempPath() + QStringLiteral("/volyra-office-%1").arg(getuid());
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir).toString();
}

bool fileExists(const QString& path, QString* error) {
    if (QFileInfo(path).isFile()) return true;
    if (error) *error = QStringLiteral("Fichier non trouvé");
    return false;
}

} // namespace

QString OfficeProgram() {
    QString program = shell::FindOnPath(QStringLiteral("soffice"));
    if (program.isEmpty()) program = shell::FindOnPath(QStringLiteral("libreoffice"));
    return program;
}

bool OpenWithDesktop(const QString& path, QString* error) {
    return shell::OpenDocument(path, error);
}

PrintOutcome PrintDocument(const QString& path, const QString& printerName, QString* error) {
    if (!fileExists(path, error)) return PrintOutcome::Failed;
    const QString office = OfficeProgram();
    if (office.isEmpty()) return OpenWithDesktop(path, error) ? PrintOutcome::Opened : PrintOutcome::Failed;
    QStringList args{headlessProfile(), QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (printerName.isEmpty())
        args << QStringLiteral("-p");
    else
        args << QStringLiteral("--pt") << printerName;
    args << QFileInfo(path).absoluteFilePath();
    if (shell::RunAndWait(office, args, error) == 0) return PrintOutcome::Printed;
    if (error && error->isEmpty()) *error = QStringLiteral("L'impression du document a échoué");
    return PrintOutcome::Failed;
}

bool ConvertToPdf(const QString& path, const QString& outputFolder, QString* pdfPath, QString* error) {
    if (!fileExists(path, error)) return false;
    const QString office = OfficeProgram();
    if (office.isEmpty()) {
        if (error) *error = QStringLiteral("Aucune suite bureautique n'est installée");
        return false;
    }
    QDir().mkpath(outputFolder);
    const QString pdf =
        QDir(outputFolder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
    QFile::remove(pdf);
    const int code =
        shell::RunAndWait(office,
                          {headlessProfile(), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                           QFileInfo(outputFolder).absoluteFilePath(), QFileInfo(path).absoluteFilePath()},
                          error);
    if (code != 0 || !QFileInfo(pdf).isFile()) {
        if (error && error->isEmpty()) *error = QStringLiteral("La conversion en PDF a échoué");
        return false;
    }
    if (pdfPath) *pdfPath = pdf;
    return true;
}

bool NewFromTemplateWithDesktop(const QString& templatePath, QString* error) {
    if (!fileExists(templatePath, error)) return false;
    const QString office = OfficeProgram();
    if (office.isEmpty()) return OpenWithDesktop(templatePath, error);
    return shell::StartProgram(office, {QStringLiteral("-n"), QFileInfo(templatePath).absoluteFilePath()},
                               error);
}

} // namespace word
