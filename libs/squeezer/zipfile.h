#pragma once
// One member of a ZIP archive: its name, time and compressed contents, taken at the moment the
// file is added, and its two records (local header, central directory entry).
// Format 2.0: deflate, no encryption, no extra field, no data descriptor, little-endian.
#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

namespace Squeezer {

class ZipFile {
public:
    ZipFile() = default;

    // Fills the member from the file: time and date, bare name, CRC-32 and deflate data.
    void FileLoad(const QString& path);

    const QString& FileName() const { return fileName_; }
    // Replaces the stored name; the length fields follow it.
    void SetFileName(const QString& name) { fileName_ = name; }
    const QString& Comment() const { return comment_; }
    void SetComment(const QString& comment) { comment_ = comment; }

    qint64 SizeCompressed() const { return data_.size(); }
    qint64 SizeUncompressed() const { return uncompressed_; }
    quint32 Crc32() const { return crc_; }
    quint16 Time() const { return time_; }
    quint16 Date() const { return date_; }

    // The text after the last separator, the whole text when it holds none.
    static QString NameFromPath(const QString& path);
    // Reads the whole file and compresses it: data, CRC-32 and both sizes.
    void ReadCompress(const QString& path);

    // Local header, name and data; the position written at becomes the central entry's offset.
    void WriteLocal(QIODevice& out);
    // Central directory entry, name and comment.
    void WriteCentral(QIODevice& out) const;

    // DOS words of a local date-time; a date before 1980 counts as 1980-01-01 00:00:00.
    static quint16 DosDate(const QDateTime& when);
    static quint16 DosTime(const QDateTime& when);

private:
    // True when the name or the comment holds more than plain ASCII: both are then UTF-8.
    bool Utf8() const;
    // The bytes of a text of the member as its records hold it.
    QByteArray Texte(const QString& texte) const;
    // The fields the local header and the central entry share, from "version needed" to the extra length.
    QByteArray SharedFields(qsizetype nameLength) const;

    QString fileName_;
    QString comment_;
    QByteArray data_;
    qint64 uncompressed_ = 0;
    quint32 crc_ = 0;
    quint16 time_ = 0;
    quint16 date_ = 0;
    qint64 offset_ = 0;
};

// Little-endian fields of the records.
void Put16(QByteArray& b, quint32 v);
void Put32(QByteArray& b, quint32 v);
// Writes the bytes, raising the file error of the device when they do not all go.
void WriteAll(QIODevice& out, const QByteArray& bytes);
// Raises the error that matches what went wrong with the file (disk full, no right…).
[[noreturn]] void RaiseFileError(const QFileDevice& f);
[[noreturn]] void RaiseFileError(QFileDevice::FileError error);

} // namespace Squeezer
