#pragma once
// The ZIP writer that programs create: start an archive, add files, list the names, write it.
// Nothing is shown and nothing raised: a failure gives false, 0 or an empty text, and its
// message stays in MsgErreur for the caller to log.
#include "libs/squeezer/zipclass.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace Squeezer {

class ZIPcls {
public:
    ZIPcls();
    ~ZIPcls();

    // The message of the last failure or refusal.
    QString MsgErreur;

    // Starts a new archive, dropping the members of the previous one.
    bool LoadZip();
    // Adds one file, or every file that matches a name with "*" (in every subfolder too when
    // asked). True when at least one file was added; MsgErreur holds the lines of the files
    // that could not be read.
    bool AddFile(const QString& FileName, enumPathChoice PathChoice, bool RecurseDirectories = false);
    qint32 NbrFiles();
    // Writes the archive; false when the file exists and Ecrase is false (the file is kept).
    bool CrtZip(const QString& ZipName, bool Ecrase = true);
    // The stored names, as a list of texts.
    QVariant LstFileName();
    // The stored name of member Index, from 1.
    QString NomFichier(qint16 Index);

    // The builder, for tests that look at the members.
    const ZipClass* Builder() const { return zip_.get(); }

private:
    ZipClass& Zip();
    void Fail(const char* method, const std::exception& e);

    std::unique_ptr<ZipClass> zip_;
};

} // namespace Squeezer
