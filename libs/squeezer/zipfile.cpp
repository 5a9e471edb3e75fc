#include "libs/squeezer/zipfile.h"

#include "platform/sidefile/output.h"

#include "platform/crypto/ansi.h"
#include "platform/error/runerror.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <zlib.h>

namespace Squeezer {
namespace {

constexpr quint32 kLocalSignature = 0x04034B50;
constexpr quint32 kCentralSignature = 0x02014B50;
constexpr quint16 kVersion = 20;
constexpr quint16 kFlags = 2;
constexpr quint16 kDeflate = 8;
constexpr quint16 kInternalAttributes = 0x0020;
constexpr quint16 kUtf8Flag = 0x0800;
// "Made by" Unix: unzip then reads a UTF-8 name as it is, where for MS-DOS it would first turn
// the name's bytes through the OEM code page. The Unix attributes say a plain file, rw-r--r--.
constexpr quint16 kMadeByUnix = 0x0300;
constexpr quint32 kUnixPlainFile = 0100644u << 16;

// Sizes and offsets are signed 32-bit fields, lengths and counts signed 16-bit ones.
quint32 Fits32(qint64 v) {
    if (v < 0 || v > std::numeric_limits<qint32>::max()) runerror::Raise(runerror::Overflow);
    return static_cast<quint32>(v);
}

quint16 Fits16(qint64 v) {
    if (v < 0 || v > std::numeric_limits<qint16>::max()) runerror::Raise(runerror::Overflow);
    return static_cast<quint16>(v);
}

} // namespace

void Put16(QByteArray& b, quint32 v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(QByteArray& b, quint32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void RaiseFileError(const QFileDevice& f) {
    RaiseFileError(f.error());
}

void RaiseFileError(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::ResourceError:
        runerror::Raise(runerror::DiskFull);
    case QFileDevice::PermissionsError:
        runerror::Raise(runerror::PermissionDenied);
    default:
        runerror::Raise(runerror::PathFileAccess);
    }
}

void WriteAll(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) == bytes.size()) return;
    if (auto* f = qobject_cast<QFileDevice*>(&out)) RaiseFileError(*f);
    if (auto* f = dynamic_cast<sidefile::ReplacingFile*>(&out)) RaiseFileError(f->error());
    runerror::Raise(runerror::PathFileAccess);
}

void ZipFile::FileLoad(const QString& path) {
    const QDateTime when = QFileInfo(path).lastModified();
    date_ = DosDate(when);
    time_ = DosTime(when);
    fileName_ = NameFromPath(path);
    ReadCompress(path);
}

QString ZipFile::NameFromPath(const QString& path) {
    return QFileInfo(path).fileName();
}

void ZipFile::ReadCompress(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists()) runerror::Raise(runerror::FileNotFound);
        if (f.error() == QFileDevice::PermissionsError) runerror::Raise(runerror::PermissionDenied);
        runerror::Raise(runerror::PathFileAccess);
    }
    const qint64 n = f.size();
    Fits32(n);
    const QByteArray contents = f.readAll();
    if (contents.size() != n) RaiseFileError(f);
    f.close();

    crc_ = static_cast<quint32>(
        crc32(0L, reinterpret_cast<const Bytef*>(contents.constData()), static_cast<uInt>(contents.size())));
    // compress() gives a zlib stream: a 2-byte header, the raw deflate data, a 4-byte Adler-32.
    uLongf length = compressBound(static_cast<uLong>(contents.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                             reinterpret_cast<const Bytef*>(contents.constData()),
                             static_cast<uLong>(contents.size()), Z_DEFAULT_COMPRESSION);
    if (rc == Z_MEM_ERROR) runerror::Raise(runerror::OutOfMemory);
    if (rc != Z_OK || length < 6) runerror::Raise(runerror::BadCall);
    data_ = out.mid(2, static_cast<qsizetype>(length) - 6);
    uncompressed_ = n;
}

bool ZipFile::Utf8() const {
    for (const QString* t : {&fileName_, &comment_})
        for (QChar c : *t)
            if (c.unicode() > 0x7F) return true;
    return false;
}

QByteArray ZipFile::Texte(const QString& texte) const {
    return Utf8() ? texte.toUtf8() : ansi::FromUnicode(texte);
}

QByteArray ZipFile::SharedFields(qsizetype nameLength) const {
    QByteArray h;
    Put16(h, kVersion);
    // A name beyond plain ASCII is written in UTF-8 and says so (bit 11), so that common unzip
    // tools read "Fécamp" as it was written; plain ASCII names keep their bytes.
    Put16(h, Utf8() ? kFlags | kUtf8Flag : kFlags);
    Put16(h, kDeflate);
    Put16(h, time_);
    Put16(h, date_);
    Put32(h, crc_);
    Put32(h, Fits32(data_.size()));
    Put32(h, Fits32(uncompressed_));
    Put16(h, Fits16(nameLength));
    Put16(h, 0); // no extra field
    return h;
}

void ZipFile::WriteLocal(QIODevice& out) {
    offset_ = out.pos();
    const QByteArray name = Texte(fileName_);
    QByteArray h;
    Put32(h, kLocalSignature);
    WriteAll(out, h + SharedFields(name.size()) + name);
    WriteAll(out, data_);
}

void ZipFile::WriteCentral(QIODevice& out) const {
    const QByteArray name = Texte(fileName_);
    const QByteArray comment = Texte(comment_);
    QByteArray h;
    Put32(h, kCentralSignature);
    // Made by version 2.0, on MS-DOS for plain ASCII names, on Unix for UTF-8 ones.
    Put16(h, Utf8() ? kMadeByUnix | kVersion : kVersion);
    h += SharedFields(name.size());
    Put16(h, Fits16(comment.size()));
    Put16(h, 0); // disk
    Put16(h, kInternalAttributes);
    Put32(h, Utf8() ? kUnixPlainFile : 0); // external attributes
    Put32(h, Fits32(offset_));
    WriteAll(out, h + name + comment);
}

quint16 ZipFile::DosDate(const QDateTime& when) {
    const QDate d = when.date();
    if (d.year() < 1980) return 0x0021;
    return static_cast<quint16>((d.day() & 0x1F) | ((d.month() & 0x0F) << 5) |
                                (((d.year() - 1980) & 0x7F) << 9));
}

quint16 ZipFile::DosTime(const QDateTime& when) {
    if (when.date().year() < 1980) return 0;
    const QTime t = when.time();
    return static_cast<quint16>(((t.second() / 2) & 0x1F) | ((t.minute() & 0x3F) << 5) |
                                ((t.hour() & 0x1F) << 11));
}

} // namespace Squeezer
