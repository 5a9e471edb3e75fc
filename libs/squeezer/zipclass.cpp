#include "libs/squeezer/zipclass.h"

#include "platform/crypto/ansi.h"
#include "platform/error/runerror.h"
#include "platform/jettext/jettext.h"
#include "platform/sidefile/output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace Squeezer {
namespace {

constexpr quint32 kEndSignature = 0x06054B50;

// Lets the caller's windows live during long runs.
void LaisseVivre() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool EstFichier(const QString& path) {
    return QFileInfo(path).isFile();
}

// The path of an existing file, the last component found without regard to case as Windows
// did; empty when there is none.
QString TrouveFichier(const QString& path) {
    if (EstFichier(path)) return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    if (!dir.exists()) return QString();
    const QString wanted = info.fileName();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return QString();
}

QString Relatif(const QString& path) {
    QString current = QDir::currentPath();
    if (!current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
    if (path.startsWith(current, Qt::CaseInsensitive)) return path.mid(current.size());
    return path;
}

} // namespace

QString MemberName(const QString& path) {
    QStringList kept;
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p == QLatin1String(".") || p == QLatin1String("..")) continue;
        if (i == 0 && p.size() == 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) continue;
        kept.append(p);
    }
    return kept.join(QLatin1Char('/'));
}

QString ZipClass::FileName(qint32 index) const {
    if (index > FileCount()) return QStringLiteral("Erreur Index > Nbr fichiers");
    if (index < 1) return QStringLiteral("Erreur Index < 1");
    return Member(index).FileName();
}

qint64 ZipClass::SizeCompressed(qint32 index) const {
    return index >= 1 && index <= FileCount() ? Member(index).SizeCompressed() : 0;
}

qint64 ZipClass::SizeUncompressed(qint32 index) const {
    return index >= 1 && index <= FileCount() ? Member(index).SizeUncompressed() : 0;
}

bool ZipClass::FileDel(qint32 index) {
    if (index < 1 || index > FileCount()) return false;
    files_.erase(files_.begin() + (index - 1));
    return true;
}

qint32 ZipClass::FileAdd(const QString& filePath, int pathChoice, bool recurseDirectories) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(filePath));
    const QFileInfo info(path);
    const QString base = info.completeBaseName().toUpper();
    const QString ext = info.suffix().toUpper();
    const QDir parent = info.dir();
    qint32 count = 0;
    try {
        if (const QString found = TrouveFichier(path); !found.isEmpty()) {
            count = FileAddOne(found, path, pathChoice);
        } else if (base.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('*'))) {
            const QString pattern = base + QLatin1Char('.') + ext;
            const QStringList names = parent.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                                       QDir::Name | QDir::IgnoreCase);
            for (const QString& name : names) {
                if (jet::JetLike(name.toUpper(), pattern)) {
                    const QString one = parent.filePath(name);
                    count += FileAddOne(one, one, pathChoice);
                }
                LaisseVivre();
            }
        }
        if (recurseDirectories) {
            const QString leaf = ext.isEmpty() ? base : base + QLatin1Char('.') + ext;
            // Links to folders are not followed: a loop of links would never end.
            const QStringList subs =
                parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                 QDir::Name | QDir::IgnoreCase);
            for (const QString& sub : subs) {
                count += FileAdd(parent.filePath(sub) + QLatin1Char('/') + leaf, pathChoice, true);
                LaisseVivre();
            }
        }
        return count;
    } catch (const std::exception& e) {
        messageErreur_ += QStringLiteral("Squeezer.FileAdd Erreur %1 %2 %3\r\n")
                              .arg(RunError::NumberOf(e))
                              .arg(RunError::DescriptionOf(e), path);
        return 0;
    }
}

qint32 ZipClass::FileAddOne(const QString& path, const QString& asked, int pathChoice) {
    if (!EstFichier(path)) return 0;
    auto member = std::make_unique<ZipFile>();
    member->FileLoad(path);
    // The name follows the path as it was asked for, as the file system found it without regard to case.
    QString name;
    switch (pathChoice) {
    case WithCompletePath:
        name = MemberName(asked);
        break;
    case WithRelativePath:
        name = MemberName(Relatif(asked));
        break;
    default:
        // The bare name goes through the same rule: a file named "..\..\x.txt" or "C:\x.txt",
        // legal here, must not climb out of the folder it is extracted into.
        name = MemberName(ZipFile::NameFromPath(asked));
        break;
    }
    // A name made of nothing but separators and dots keeps its characters, none of them a separator.
    if (name.isEmpty())
        name = QString(member->FileName())
                   .replace(QLatin1Char('\\'), QLatin1Char('_'))
                   .replace(QLatin1Char(':'), QLatin1Char('_'));
    member->SetFileName(name);
    files_.push_back(std::move(member));
    return 1;
}

void ZipClass::WriteArchive(QIODevice& out) {
    if (files_.size() > static_cast<size_t>(std::numeric_limits<qint16>::max()))
        runerror::Raise(runerror::Overflow);
    for (auto& f : files_) {
        f->WriteLocal(out);
        LaisseVivre();
    }
    const qint64 start = out.pos();
    for (const auto& f : files_) {
        f->WriteCentral(out);
        LaisseVivre();
    }
    const qint64 end = out.pos();
    if (end > std::numeric_limits<qint32>::max()) runerror::Raise(runerror::Overflow);
    const QByteArray comment = ansi::FromUnicode(comment_);
    if (comment.size() > std::numeric_limits<qint16>::max()) runerror::Raise(runerror::Overflow);
    QByteArray record;
    Put32(record, kEndSignature);
    Put16(record, 0);
    Put16(record, 0);
    Put16(record, static_cast<quint32>(files_.size()));
    Put16(record, static_cast<quint32>(files_.size()));
    Put32(record, static_cast<quint32>(end - start));
    Put32(record, static_cast<quint32>(start));
    Put16(record, static_cast<quint32>(comment.size()));
    WriteAll(out, record + comment);
}

bool ZipClass::WriteZip(const QString& filePath, bool overWrite) {
    const QFileInfo target(QDir::current().absoluteFilePath(filePath));
    if (target.exists() && !target.isDir() && !overWrite) return false;
    if (!target.dir().exists()) runerror::Raise(runerror::PathNotFound);

    const QByteArray name = QFile::encodeName(target.absoluteFilePath());
    // Without overwriting, the name is taken first, so that a file that comes meanwhile is kept as
    // one that was there before; the archive then replaces that empty file alone.
    sidefile::Reservation reserved(name);
    if (!overWrite && !reserved.Take()) {
        const int err = errno; // the taking's, not the look's after it
        struct stat st {};
        if (err == EEXIST && ::lstat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
        if (err == EACCES || err == EPERM) runerror::Raise(runerror::PermissionDenied);
        runerror::Raise(runerror::PathFileAccess);
    }
    // Written beside the name and put in its place whole, only while its temporary name still
    // leads to the archive written: the folder may be shared.
    sidefile::ReplacingFile out(target.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly)) RaiseFileError(out.error());
    WriteArchive(out);
    if (out.commit()) {
        reserved.Keep();
        return true;
    }
    if (!out.supplanted()) RaiseFileError(out.error());
    // Said as the access error the callers know, with what happened.
    throw RunError(runerror::PathFileAccess, runerror::Text(runerror::PathFileAccess) + QStringLiteral(" (") +
                                                 out.errorString() + QLatin1Char(')'));
}

} // namespace Squeezer
