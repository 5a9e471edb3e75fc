/*
 * Wraps a ZipClass builder so that its errors reach the caller as return values plus a text in
 * MsgErreur. LoadZip must come first, since the other methods reach the builder through Zip(),
 * which raises when there is none. AddFile then fills the builder and CrtZip writes it out; what
 * is raised below them is caught and turned into text by Fail.
 */
#include "libs/squeezer/zipcls.h"

#include "platform/error/runerror.h"

namespace Squeezer {

ZIPcls::ZIPcls() = default;
ZIPcls::~ZIPcls() = default;

ZipClass& ZIPcls::Zip() {
    if (!zip_) runerror::Raise(runerror::ObjectNotSet);
    return *zip_;
}

void ZIPcls::Fail(const char* method, const std::exception& e) {
    MsgErreur = QString::fromLatin1(method) + QString::number(RunError::NumberOf(e)) + QLatin1Char(' ') +
                RunError::DescriptionOf(e);
}

bool ZIPcls::LoadZip() {
    try {
        zip_ = std::make_unique<ZipClass>();
        return true;
    } catch (const std::exception& e) {
        Fail("LoadZip", e);
        return false;
    }
}

bool ZIPcls::AddFile(const QString& FileName, enumPathChoice PathChoice, bool RecurseDirectories) {
    try {
        const qint32 added = Zip().FileAdd(FileName, PathChoice, RecurseDirectories);
        // Copied on success too: a pattern may add some files while others fail. The builder's
        // text also keeps the lines of earlier calls.
        MsgErreur = Zip().MessageErreur();
        return added > 0;
    } catch (const std::exception& e) {
        Fail("AddFile", e);
        return false;
    }
}

qint32 ZIPcls::NbrFiles() {
    try {
        return Zip().FileCount();
    } catch (const std::exception& e) {
        Fail("NbrFiles", e);
        return 0;
    }
}

bool ZIPcls::CrtZip(const QString& ZipName, bool Ecrase) {
    try {
        if (Zip().FileCount() == 0) {
            MsgErreur = QStringLiteral("Aucun fichier ajouté");
            return false;
        }
        return Zip().WriteZip(ZipName, Ecrase);
    } catch (const std::exception& e) {
        Fail("CrtZip", e);
        return false;
    }
}

QVariant ZIPcls::LstFileName() {
    // NomFichier reports through MsgErreur, so a message left from an earlier call would end the
    // loop below after its first name.
    MsgErreur.clear();
    try {
        const qint32 count = Zip().FileCount();
        // An empty archive therefore gives an invalid QVariant and a message, not an empty list.
        if (count < 1) runerror::Raise(runerror::OutOfRange);
        QVariantList names(count);
        for (qint32 i = 1; i <= count; ++i) {
            names[i - 1] = NomFichier(static_cast<qint16>(i));
            // The list already has its full size, so the entries after the failed one stay invalid
            // QVariants.
            if (MsgErreur.size() > 1) break;
        }
        return names;
    } catch (const std::exception& e) {
        Fail("LstFileName", e);
        return QVariant();
    }
}

QString ZIPcls::NomFichier(qint16 Index) {
    try {
        if (Index < 1) {
            MsgErreur = QStringLiteral("Index inferieur à 1");
            return QString();
        }
        const qint32 count = Zip().FileCount();
        if (Index > count) {
            MsgErreur = QStringLiteral("Index supérieur au nombre de fichier = %1").arg(count);
            return QString();
        }
        return Zip().FileName(Index);
    } catch (const std::exception& e) {
        Fail("NomFichier", e);
        return QString();
    }
}

} // namespace Squeezer
