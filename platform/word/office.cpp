#include "platform/word/office.h"

#include "platform/shell/shell.h"
#include "platform/sidefile/output.h"
#include "platform/sidefile/sidefile.h"
#include "platform/word/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace word {

namespace {

// Headless runs use a profile of their own, so that they neither wait for nor disturb an office
// window the user has open.
QString headlessProfile() {
    const QString dir = QDir::tempPath() + QStringLiteral("/volyra-office-%1").arg(getuid());
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir).toString();
}

const QString IndexNotFilled = QStringLiteral("L'index du document n'a pas pu être rempli : ");

bool fileExists(const QString& path, QString* error) {
    if (QFileInfo(path).isFile()) return true;
    if (error) *error = QStringLiteral("Fichier non trouvé");
    return false;
}

// Run by the office suite's Python with its UNO bridge: starts a headless office of its own on a
// private pipe, loads the document hidden, updates every index and every field, and stores the
// result with the filter asked for, or with "index" writes the lines of the document's index as
// the suite lays them out (UTF-8, one entry a line) without storing the document. A failure's
// reason goes to the target's name followed by ".raison".
const char* const ScriptChamps = R"PY(
import os, subprocess, sys, time

office, profile, source, target, filtre = sys.argv[1:6]

def echec(code, raison):
    try:
        with open(target + ".raison", "w", encoding="utf-8") as f:
            f.write(raison)
    except Exception:
        pass
    return code

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    sys.exit(echec(7, "le module python3-uno n'est pas installé"))

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p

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
    state = proc.poll()
    proc.kill()
    sys.exit(echec(3, "la suite bureautique s'est arrêtée au démarrage (code %s)" % state if state is not None
                   else "la suite bureautique ne répond pas après trois minutes"))
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

def alphabetique(index):
    return index.supportsService("com.sun.star.text.DocumentIndex")

# The import takes an index entry field's text for a key over a blank entry: the index shows each
# name as a heading, its page numbers on a line below. Changing every mark back into an entry
# costs the suite a pass over the whole text per mark; instead, with identical entries combined,
# one update gives each key's line ("name, ") then its blank entries' line (", 3, 12"), which are
# put together into one line per name, "name, 3, 12" as the word processor writes it. (Listing
# the keys as entries of their own instead costs the update time in the square of the marks.)
def prepare(index):
    index.UseKeyAsEntry = False
    index.UseCombinedEntries = True
    forms = index.LevelFormat
    level = ((prop("TokenType", "TokenEntryText"),),
             (prop("TokenType", "TokenText"), prop("Text", ", ")),
             (prop("TokenType", "TokenPageNumber"),))
    for n in range(1, forms.getCount()):
        uno.invoke(forms, "replaceByIndex", (n, uno.Any("[][]com.sun.star.beans.PropertyValue", level)))
    index.LevelFormat = forms

def lignes(index):
    brutes = index.getAnchor().getString().split("\n")
    out = []
    i = 0
    while i < len(brutes):
        l = brutes[i]
        if l.endswith(", ") and i + 1 < len(brutes) and brutes[i + 1].startswith(", "):
            out.append(l[:-2] + brutes[i + 1])
            i += 2
            continue
        if l.strip():
            out.append(l)
        i += 1
    return out

# The index's text made of those lines, in one change.
def remplace(index, texte):
    index.IsProtected = False
    index.getAnchor().setString("\n".join(texte))
    index.IsProtected = True

code = 0
try:
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
                                       (prop("Hidden", True),))
    if doc is None:
        code = echec(4, "le document n'a pas pu être ouvert par la suite bureautique")
    else:
        try:
            coll = doc.getDocumentIndexes()
            indexes = [coll.getByIndex(i) for i in range(coll.getCount())]
            for index in indexes:
                if alphabetique(index):
                    prepare(index)
            # This system's indexes end the document: their length moves no page before them. A
            # table of contents does, so with one the indexes are updated a second time.
            passes = 1 if all(alphabetique(i) for i in indexes) else 2
            for _ in range(passes):
                for index in indexes:
                    index.update()
            alpha = [i for i in indexes if alphabetique(i)]
            if filtre == "index":
                if not alpha:
                    code = echec(6, "le document n'a pas d'index")
                else:
                    with open(target, "w", encoding="utf-8") as f:
                        for l in lignes(alpha[0]):
                            f.write(l + "\n")
            else:
                for index in alpha:
                    remplace(index, lignes(index))
                doc.getTextFields().refresh()
                doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)), (prop("FilterName", filtre),))
        finally:
            doc.close(True)
except Exception as e:
    code = echec(5, str(e) or type(e).__name__)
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

// Only a regular file is read: a pipe, a device or a link under that name is not the suite's lock
// (a pipe would hold the read for ever), nor is a database this program has open (closing a
// descriptor of it would end the engine's locks); any of them stays as it is.
QByteArray readLockRecord(const QByteArray& name, struct stat* seen) {
    const sidefile::Content lock = sidefile::Read(name, 64 * 1024);
    *seen = lock.st;
    return lock.error == 0 ? lock.bytes : QByteArray();
}

// The office suite's lock file of an open document, ".~lock.<name>#" beside it, is left there
// when the suite is stopped. It is removed only when it names, as the holder's profile (its last
// field), the profile given: the lock of this program's own run, never another user's.
void removeLockOfProfile(const QString& document, const QString& profile) {
    const QFileInfo doc(document);
    const QByteArray name = QFile::encodeName(doc.absolutePath() + QStringLiteral("/.~lock.") +
                                              doc.fileName() + QLatin1Char('#'));
    struct stat seen {};
    const QByteArray record = readLockRecord(name, &seen);
    if (record.isEmpty()) return;
    // ",user name,system user,host,date,file:///profile;", a '\\' before a ',' or ';' of a field.
    QByteArray field;
    QByteArrayList fields;
    for (qsizetype i = 0; i < record.size() && record[i] != ';'; ++i) {
        if (record[i] == '\\' && i + 1 < record.size()) {
            field += record[++i];
        } else if (record[i] == ',') {
            fields << field;
            field.clear();
        } else {
            field += record[i];
        }
    }
    fields << field;
    const QUrl holder = QUrl::fromEncoded(fields.last().trimmed());
    if (fields.size() < 5 || !holder.isLocalFile() ||
        QDir::cleanPath(holder.toLocalFile()) != QDir::cleanPath(profile))
        return;
    struct stat now {};
    if (::lstat(name.constData(), &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
        ::unlink(name.constData());
}

// Runs the script on `path` with that filter into `dir`; the file it wrote, or "" (the reason,
// in French, in `error`).
QString runFieldScript(const QTemporaryDir& dir, const QString& path, const QString& filter,
                       const QString& name, QString* error) {
    if (!fileExists(path, error)) return {};
    const QString office = OfficeProgram();
    const QString python = pythonUno();
    if (office.isEmpty() || python.isEmpty()) {
        if (error) *error = QStringLiteral("Aucune suite bureautique n'est installée");
        return {};
    }
    const QString script = dir.filePath(QStringLiteral("champs.py"));
    QFile f(script);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(ScriptChamps) < 0) {
        if (error) *error = QStringLiteral("La mise à jour des champs n'a pas pu démarrer");
        return {};
    }
    f.close();
    // A profile of its own for each update: an office still closing after an earlier run would
    // otherwise take the document over and drop the bridge.
    const QString dossierProfil = dir.filePath(QStringLiteral("profil"));
    const QString profil =
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dossierProfil).toString();
    // Written beside, then put in place by the caller: a failed update leaves no half-written file.
    const QString temp = dir.filePath(name);
    QString lancement;
    const int code = shell::RunAndWait(
        python, {script, office, profil, QFileInfo(path).absoluteFilePath(), temp, filter}, &lancement);
    // A suite that ended on its own took its lock away; one stopped leaves it for every station to see.
    removeLockOfProfile(path, dossierProfil);
    if (code == 0 && QFileInfo(temp).isFile()) return temp;
    if (code == shell::Stopped) {
        if (error) *error = lancement;
        return {};
    }
    QFile raisonFichier(temp + QStringLiteral(".raison"));
    QString raison = raisonFichier.open(QIODevice::ReadOnly)
                         ? QString::fromUtf8(raisonFichier.readAll()).trimmed()
                         : lancement;
    if (raison.isEmpty())
        raison = code < 0 ? QStringLiteral("le programme python3 n'a pas pu être lancé")
                          : QStringLiteral("code de sortie %1").arg(code);
    if (error)
        *error = (code == 3 ? QStringLiteral("Le pont de la suite bureautique (python3-uno) ne répond pas : ")
                            : QStringLiteral("La mise à jour des champs du document a échoué : ")) +
                 raison;
    return {};
}

} // namespace

bool UpdateFields(const QString& path, const QString& output, QString* error) {
    const bool pdf = output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    QTemporaryDir dir;
    const QString temp = runFieldScript(
        dir, path, pdf ? QStringLiteral("writer_pdf_Export") : QStringLiteral("MS Word 2007 XML"),
        pdf ? QStringLiteral("sortie.pdf") : QStringLiteral("sortie.docx"), error);
    if (temp.isEmpty()) return false;
    // Put in place whole, the output being the source itself at times: the old file stays until
    // the new one is complete beside it.
    // A link under the output's name is replaced, never written through.
    QFile resultat(temp);
    sidefile::ReplacingFile cible(output);
    if (!resultat.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Impossible de lire le document produit par la suite bureautique");
        return false;
    }
    const QByteArray produit = resultat.readAll();
    if (!cible.open(QIODevice::WriteOnly) || cible.write(produit) != produit.size() || !cible.commit()) {
        if (error)
            *error =
                QStringLiteral("Impossible d'écrire ") + output + QStringLiteral(" : ") + cible.errorString();
        return false;
    }
    return true;
}

bool LayOutIndex(const QString& path, QStringList* entries, QString* error) {
    QTemporaryDir dir;
    const QString temp =
        runFieldScript(dir, path, QStringLiteral("index"), QStringLiteral("index.txt"), error);
    if (temp.isEmpty()) return false;
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Impossible de lire l'index calculé par la suite bureautique");
        return false;
    }
    if (entries) *entries = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    // The fields and the index filled in first. A document whose update failed prints as it is
    // only when it holds no index for the update to fill; otherwise the failure is told.
    QTemporaryDir dir;
    const QString ajour = dir.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".docx"));
    QString raison;
    if (UpdateFields(path, ajour, &raison)) {
        args << ajour;
    } else if (HasLaidOutFields(path)) {
        if (error) *error = IndexNotFilled + raison;
        return PrintOutcome::Failed;
    } else {
        args << QFileInfo(path).absoluteFilePath();
    }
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
    QString raison;
    if (UpdateFields(path, pdf, &raison)) {
        if (pdfPath) *pdfPath = pdf;
        return true;
    }
    if (HasLaidOutFields(path)) {
        if (error) *error = IndexNotFilled + raison;
        return false;
    }
    // Converted beside, then put in place: a failed or stopped conversion keeps the PDF as it was.
    // The folder of the conversion (mode 0700, this account's) is held from its making: no other
    // account can enter it, but in an output folder any account may write, one may rename it and
    // put a folder of its own under its name. The PDF is taken through the folder held, never by
    // that name, and put in place only while it is still the file found there.
    QTemporaryDir beside(QDir(outputFolder).filePath(QStringLiteral(".conversion-XXXXXX")));
    const int held = beside.isValid() ? ::open(QFile::encodeName(beside.path()).constData(),
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                      : -1;
    struct stat folder {};
    const bool ours = held >= 0 && ::fstat(held, &folder) == 0 && folder.st_uid == ::geteuid() &&
                      (folder.st_mode & 077) == 0;
    const QString name = QFileInfo(pdf).fileName();
    const int code = !ours ? -1
                           : shell::RunAndWait(office,
                                               {headlessProfile(), QStringLiteral("--headless"),
                                                QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                                QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                                beside.path(), QFileInfo(path).absoluteFilePath()},
                                               error);
    if (beside.isValid() && !ours && error)
        *error = QStringLiteral("La conversion en PDF a échoué : le dossier de conversion fait dans « %1 » "
                                "n'est pas réservé à ce compte (un partage ou un volume sans droits "
                                "propres), où un autre compte pourrait y mettre son fichier")
                     .arg(outputFolder);
    bool placed = false;
    if (code == 0) {
        const QByteArray file = QFile::encodeName(name);
        const int converted = ::openat(held, file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat made {};
        // The folder held, by its handle (by its name only while it still leads to it, without /proc).
        QByteArray through = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(held);
        struct stat again {};
        if (::access(through.constData(), F_OK) != 0)
            through = ::lstat(QFile::encodeName(beside.path()).constData(), &again) == 0 &&
                              again.st_dev == folder.st_dev && again.st_ino == folder.st_ino
                          ? QFile::encodeName(beside.path())
                          : QByteArray();
        bool supplanted = false;
        QByteArray keptAt;
        if (converted >= 0 && ::fstat(converted, &made) == 0 && S_ISREG(made.st_mode) && !through.isEmpty()) {
            placed = sidefile::ExchangeInto(through + '/' + file, QFile::encodeName(pdf), made, &supplanted,
                                            &keptAt);
            if (!placed && error)
                *error = QStringLiteral("La conversion en PDF a échoué : ") +
                         sidefile::NotPlaced(errno, supplanted, keptAt);
            // The PDF replaced, kept in the conversion's folder, stays where the message says.
            if (!keptAt.isEmpty()) beside.setAutoRemove(false);
        }
        if (converted >= 0) ::close(converted);
    }
    if (held >= 0) ::close(held);
    if (!placed) {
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
