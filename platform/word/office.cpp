#include "platform/word/office.h"

#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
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

// Run by the office suite's Python with its UNO bridge: starts a headless office of its own on a
// private pipe, loads the document hidden, updates every index (twice, so that page numbers follow
// the index's own length) and every field, and stores the result with the filter asked for.
const char* const ScriptChamps = R"PY(
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p

office, profile, source, target, filtre = sys.argv[1:6]
pipe = "volyra_champs_%d" % os.getpid()
proc = subprocess.Popen([office, profile, "--headless", "--invisible", "--norestore", "--nologo",
                         "--nodefault", "--accept=pipe,name=%s;urp;" % pipe],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
# Up to three minutes: a loaded machine (a show-day station doing other work) starts the suite slowly.
for _ in range(720):
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        if proc.poll() is not None:
            break
        time.sleep(0.25)
if ctx is None:
    proc.kill()
    sys.exit(3)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

# The import takes an index entry field's text for a key with a blank entry under it: the index then
# shows each name as a heading and its page numbers on blank lines below. The name becomes the
# entry again (of a mark with two keys, the first stays its key), identical entries are combined
# and each level reads "name, 3, 12" as the word processor writes it.
def entrees_alphabetiques(index):
    if not index.supportsService("com.sun.star.text.DocumentIndex"):
        return
    for mark in index.DocumentIndexMarks:
        if mark.AlternativeText.strip() or mark.getAnchor().getString().strip():
            continue
        keys = [k for k in (mark.PrimaryKey, mark.SecondaryKey) if k]
        if not keys:
            continue
        mark.AlternativeText = keys[-1]
        mark.PrimaryKey = keys[0] if len(keys) > 1 else ""
        mark.SecondaryKey = ""
    index.UseCombinedEntries = True
    forms = index.LevelFormat
    level = ((prop("TokenType", "TokenEntryText"),),
             (prop("TokenType", "TokenText"), prop("Text", ", ")),
             (prop("TokenType", "TokenPageNumber"),))
    for n in range(1, forms.getCount()):
        uno.invoke(forms, "replaceByIndex", (n, uno.Any("[][]com.sun.star.beans.PropertyValue", level)))
    index.LevelFormat = forms

code = 0
try:
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
                                       (prop("Hidden", True),))
    if doc is None:
        code = 4
    else:
        try:
            indexes = doc.getDocumentIndexes()
            for i in range(indexes.getCount()):
                entrees_alphabetiques(indexes.getByIndex(i))
            for _ in range(2):
                for i in range(indexes.getCount()):
                    indexes.getByIndex(i).update()
                doc.getTextFields().refresh()
            doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)), (prop("FilterName", filtre),))
        finally:
            doc.close(True)
except Exception as e:
    sys.stderr.write(str(e))
    code = 5
try:
    desktop.terminate()
except Exception:
    pass
try:
    proc.wait(timeout=60)
except Exception:
    proc.kill()
sys.exit(code)
)PY";

// The Python that holds the office suite's bridge (Debian's python3-uno is built for the system's).
QString pythonUno() {
    for (const QString& p :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("/usr/lib/libreoffice/program/python")})
        if (QFileInfo(p).isExecutable()) return p;
    return shell::FindOnPath(QStringLiteral("python3"));
}

} // namespace

bool UpdateFields(const QString& path, const QString& output, QString* error) {
    if (!fileExists(path, error)) return false;
    const QString office = OfficeProgram();
    const QString python = pythonUno();
    if (office.isEmpty() || python.isEmpty()) {
        if (error) *error = QStringLiteral("Aucune suite bureautique n'est installée");
        return false;
    }
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("champs.py"));
    QFile f(script);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(ScriptChamps) < 0) {
        if (error) *error = QStringLiteral("La mise à jour des champs n'a pas pu démarrer");
        return false;
    }
    f.close();
    const bool pdf = output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    // A profile of its own for each update: an office still closing after an earlier run would
    // otherwise take the document over and drop the bridge.
    const QString profil = QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("profil"))).toString();
    // Written beside, then put in place: a failed update leaves no half-written file.
    const QString temp = dir.filePath(pdf ? QStringLiteral("sortie.pdf") : QStringLiteral("sortie.docx"));
    const int code =
        shell::RunAndWait(python,
                          {script, office, profil, QFileInfo(path).absoluteFilePath(), temp,
                           pdf ? QStringLiteral("writer_pdf_Export") : QStringLiteral("MS Word 2007 XML")},
                          error);
    if (code == shell::Stopped) return false;
    if (code != 0 || !QFileInfo(temp).isFile()) {
        if (error)
            *error = code == 3 ? QStringLiteral("Le pont de la suite bureautique (python3-uno) ne répond pas")
                               : QStringLiteral("La mise à jour des champs du document a échoué");
        return false;
    }
    // Put in place whole, the output being the source itself at times: the old file stays until
    // the new one is complete beside it.
    QFile resultat(temp);
    QSaveFile cible(output);
    if (!resultat.open(QIODevice::ReadOnly) || !cible.open(QIODevice::WriteOnly) ||
        cible.write(resultat.readAll()) < 0 || !cible.commit()) {
        if (error) *error = QStringLiteral("Impossible d'écrire ") + output;
        return false;
    }
    return true;
}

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
    // The fields and the index filled in first; a document the update cannot read prints as it is.
    QTemporaryDir dir;
    const QString ajour = dir.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".docx"));
    args << (UpdateFields(path, ajour) ? ajour : QFileInfo(path).absoluteFilePath());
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
    if (UpdateFields(path, pdf)) {
        if (pdfPath) *pdfPath = pdf;
        return true;
    }
    // Converted beside, then put in place: a failed or stopped conversion keeps the PDF as it was.
    QTemporaryDir beside(QDir(outputFolder).filePath(QStringLiteral(".conversion-XXXXXX")));
    const QString converted = QDir(beside.path()).filePath(QFileInfo(pdf).fileName());
    const int code = !beside.isValid()
                         ? -1
                         : shell::RunAndWait(office,
                                             {headlessProfile(), QStringLiteral("--headless"),
                                              QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                              QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                              beside.path(), QFileInfo(path).absoluteFilePath()},
                                             error);
    if (code != 0 || !QFileInfo(converted).isFile() ||
        std::rename(QFile::encodeName(converted).constData(), QFile::encodeName(pdf).constData()) != 0) {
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
