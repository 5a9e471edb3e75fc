#pragma once
// The archive builder: finds the files to add (one path, or a pattern with "*", optionally in
// every subfolder), keeps the members in the order they were added and writes the archive.
#include "libs/squeezer/zipfile.h"

#include <QString>
#include <memory>
#include <vector>

namespace Squeezer {

enum enumPathChoice {
    WithoutPath = 0,      // the bare file name
    WithCompletePath = 1, // the whole path
    WithRelativePath = 2, // the path below the current folder
};

class ZipClass {
public:
    qint32 FileCount() const { return static_cast<qint32>(files_.size()); }
    const QString& Comment() const { return comment_; }
    void SetComment(const QString& comment) { comment_ = comment; }
    // The stored name of member Index (from 1), or a text that says the index is wrong.
    QString FileName(qint32 index) const;
    // The error lines of FileAdd since the builder was made, each ending with CR LF.
    const QString& MessageErreur() const { return messageErreur_; }
    qint64 SizeCompressed(qint32 index) const;
    qint64 SizeUncompressed(qint32 index) const;
    bool FileDel(qint32 index);

    // Adds the file, or the files that match the pattern; the number of files added.
    qint32 FileAdd(const QString& filePath, int pathChoice, bool recurseDirectories);
    // Writes the archive through a temporary file beside it, which takes its name only once
    // it is whole. False when the file exists and overWrite is false.
    bool WriteZip(const QString& filePath, bool overWrite);

    const ZipFile& Member(qint32 index) const { return *files_.at(static_cast<size_t>(index - 1)); }

private:
    qint32 FileAddOne(const QString& path, const QString& asked, int pathChoice);
    void WriteArchive(QIODevice& out);

    std::vector<std::unique_ptr<ZipFile>> files_;
    QString messageErreur_;
    QString comment_;
};

// The name a member is stored under: "/" between folders, and never a drive, a root, "." or "..".
QString MemberName(const QString& path);

} // namespace Squeezer
