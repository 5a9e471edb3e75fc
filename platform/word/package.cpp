/*
 * Loads a zip archive into a list of named parts and writes that list back as a new archive.
 * Reading goes through libzip; writing builds the zip records here, with zlib doing the
 * compression. Deflate and GrowingPart both yield a CompressedPart, which Write can store as it
 * is, so a caller may hand in bytes it compressed itself. Write caches the other parts' compressed
 * form by name and reuses it while the bytes are equal. Failures leave as Error with a French
 * reason.
 */
#include "platform/word/package.h"

#include "platform/sidefile/output.h"
#include "platform/sidefile/sidefile.h"
#include "platform/word/error.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>
#include <zlib.h>

namespace word {

namespace {

// The archive library's reasons are English: the user reads these.
QString zipMessage(int code) {
    // Codes that mean the same to the user share one text; a code without its own text keeps its
    // number in the message.
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("ce n'est pas une archive ZIP");
    case ZIP_ER_INCONS:
        return QStringLiteral("archive incohérente");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("archive en plusieurs volumes");
    case ZIP_ER_OPEN:
        return QStringLiteral("le fichier ne peut pas être ouvert");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("erreur de lecture du fichier");
    case ZIP_ER_EOF:
        return QStringLiteral("fin de fichier prématurée");
    case ZIP_ER_CRC:
        return QStringLiteral("erreur de contrôle (CRC)");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("données compressées endommagées");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("méthode de compression non prise en charge");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("archive chiffrée");
    case ZIP_ER_MEMORY:
        return QStringLiteral("mémoire insuffisante");
    default:
        return QStringLiteral("archive illisible (erreur %1)").arg(code);
    }
}

// Qt's reasons are English too.
QString fileMessage(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::ResourceError:
        return runerror::Text(runerror::DiskFull);
    case QFileDevice::PermissionsError:
        return runerror::Text(runerror::PermissionDenied);
    case QFileDevice::OpenError:
        return QStringLiteral("le fichier ne peut pas être créé");
    case QFileDevice::WriteError:
        return QStringLiteral("erreur d'écriture");
    case QFileDevice::RenameError:
        return QStringLiteral("le fichier ne peut pas être mis à sa place");
    default:
        return runerror::Text(runerror::PathFileAccess);
    }
}

// Builds the error without throwing it, so that Read can release the archive before its throw.
Error unreadable(const QString& path, const QString& reason) {
    return Error(ErrUnreadable,
                 QStringLiteral("Le document ne peut pas être lu : %1 (%2)").arg(path, reason));
}

} // namespace

Package Package::Read(const QString& path, const PackageBounds& bounds) {
    // A folder ends here too, since isFile is false for it.
    if (!QFileInfo(path).isFile())
        throw Error(ErrFileNotFound, QStringLiteral("Ce fichier est introuvable : %1").arg(path));
    // A regular file only: never a pipe, nor a database this program has open under that name,
    // whose locks would end when the archive's descriptor is closed.
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = sidefile::OpenToRead(QFile::encodeName(path), &found);
    // `found` tells a file of the wrong kind from an open that failed; for the latter the reason
    // is still in errno.
    if (fd < 0)
        throw unreadable(path, found == sidefile::Found::Other
                                   ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                   : QString::fromLocal8Bit(std::strerror(errno)));
    int code = 0;
    zip_t* archive = zip_fdopen(fd, 0, &code); // owns the descriptor from now on
    // When zip_fdopen fails the descriptor stays with the caller, hence the close here. Once it
    // succeeds, zip_discard closes it, so every later throw discards the archive first.
    if (!archive) {
        ::close(fd);
        throw unreadable(path, zipMessage(code));
    }

    // Sizes as the archive declares them: a part that inflates to more is refused by the reader.
    zip_uint64_t total = 0;
    Package package;
    // A part given twice would be read and saved twice, and readers differ on which one counts.
    // Part names are compared without regard to case, as packages name them.
    QSet<QString> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/'))) continue; // a folder entry
        // The folded key serves only this test: "Word/a.xml" and "word/a.xml" collide. The part
        // keeps its own spelling, which Has and Get compare exactly.
        const QString key = name.toCaseFolded();
        if (names.contains(key)) {
            zip_discard(archive);
            throw unreadable(path, QStringLiteral("partie %1 en double").arg(name));
        }
        names.insert(key);
        total += st.size;
        // Tested before the total: a declared size near 2^64 could wrap the sum, and this test
        // stops it whatever the sum became. Both tests come before the buffer is allocated. The
        // shift by 20 turns bytes into MB for the message.
        if (st.size > bounds.part) {
            zip_discard(archive);
            throw unreadable(
                path,
                QStringLiteral("partie %1 endommagée ou trop grande : %2 Mo").arg(name).arg(st.size >> 20));
        }
        // With the default bounds, four parts of 256 MB reach 1024 MB and pass; one more byte in a
        // fifth part is refused.
        if (total > bounds.total) {
            zip_discard(archive);
            throw unreadable(path,
                             QStringLiteral("partie %1 : le document dépasse %2 Mo une fois décompressé")
                                 .arg(name)
                                 .arg(bounds.total >> 20));
        }
        // The buffer starts with undefined content; the length test below lets it into the package
        // only when zip_fread has filled all of it.
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        // A part that cannot be opened counts as -1, which equals no declared size, so it fails
        // the same test as a short read. An empty part reads 0 and passes.
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file) zip_fclose(file);
        if (read != static_cast<zip_int64_t>(st.size)) {
            zip_discard(archive);
            throw unreadable(path, QStringLiteral("partie %1 endommagée").arg(name));
        }
        package.parts_.emplace_back(name, data);
    }
    // The parts now hold their own copies, so the archive is closed, without writing anything to
    // it.
    zip_discard(archive);
    // Every Office Open XML package has this part; an ordinary zip file is refused for lacking it.
    if (!package.Has(QStringLiteral("[Content_Types].xml")))
        throw unreadable(path, QStringLiteral("ce n'est pas un document Office Open XML"));
    return package;
}

bool Package::Has(const QString& part) const {
    for (const auto& [name, data] : parts_)
        if (name == part) return true;
    return false;
}

// A missing part and an empty one give the same result; Has tells them apart.
QByteArray Package::Get(const QString& part) const {
    for (const auto& [name, data] : parts_)
        if (name == part) return data;
    return {};
}

// A replaced part keeps its place in the list, and so in the archive. The cache needs no notice:
// Write compares the bytes themselves.
void Package::Put(const QString& part, const QByteArray& data) {
    for (auto& [name, bytes] : parts_)
        if (name == part) {
            bytes = data;
            return;
        }
    parts_.emplace_back(part, data);
}

// The cached compression stays, and serves again if the same bytes come back under that name.
void Package::Remove(const QString& part) {
    std::erase_if(parts_, [&](const auto& p) { return p.first == part; });
}

QStringList Package::Parts() const {
    QStringList names;
    for (const auto& [name, data] : parts_) names << name;
    return names;
}

namespace {

// Zip numbers are stored low byte first, whatever the machine's own order: 0x0800 gives 00 08.
void le16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void le32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

} // namespace

CompressedPart Deflate(const QByteArray& data) {
    CompressedPart part;
    part.size = static_cast<quint64>(data.size());
    // The checksum covers the uncompressed bytes, as the zip headers require; the inner call gives
    // the starting value.
    part.crc = static_cast<quint32>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), data.size()));
    z_stream z{};
    // Negative window bits ask for raw deflate, without the zlib header and trailer, which a zip
    // entry must not contain.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream's settings, so a single Z_FINISH call has
    // room for the whole result; the buffer is cut to the real length afterwards.
    part.deflated.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(part.deflated.data());
    z.avail_out = static_cast<uInt>(part.deflated.size());
    deflate(&z, Z_FINISH);
    part.deflated.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return part;
}

// `out` holds the compressed bytes given so far, while `z` may still hold back some input; `crc`
// and `size` count the uncompressed bytes. zlib's inner state points back to its z_stream, so a
// State must stay at one address, which the unique_ptr ensures.
struct GrowingPart::State {
    z_stream z{};
    QByteArray out;
    quint32 crc = 0;
    quint64 size = 0;
    State() {
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        crc = static_cast<quint32>(crc32_z(0, nullptr, 0));
    }
    ~State() { deflateEnd(&z); }
};

namespace {

// Feeds the bytes to the stream, its output added to `out`, until all are taken (and, with
// Z_FINISH, until the stream's end is written).
void pump(z_stream& z, const QByteArray& bytes, int flush, QByteArray& out) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    char buffer[65536];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int rc = deflate(&z, flush);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
        // Without Z_FINISH, a full buffer may mean that more output is waiting, so the loop ends
        // only when the input is used up and room is left. Output of exactly 65536 bytes therefore
        // takes one more turn, which adds nothing and ends it.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
        // A stream in error would never reach Z_STREAM_END, and the loop would not end.
        if (rc == Z_STREAM_ERROR) break;
    }
}

} // namespace

GrowingPart::GrowingPart() : s_(std::make_unique<State>()) {}
// Defined here because destroying the unique_ptr needs the complete State.
GrowingPart::~GrowingPart() = default;

void GrowingPart::Reset() {
    s_ = std::make_unique<State>();
}

// Looks at the uncompressed count, since `out` can still be empty after an Append while zlib holds
// the bytes back.
bool GrowingPart::Empty() const {
    return s_->size == 0;
}

void GrowingPart::Append(const QByteArray& bytes) {
    s_->crc = static_cast<quint32>(
        crc32_z(s_->crc, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size()));
    s_->size += static_cast<quint64>(bytes.size());
    pump(s_->z, bytes, Z_NO_FLUSH, s_->out);
}

// After 1000 appended bytes, a tail of 20 gives a part of size 1020, while the stream stays at
// 1000 and can be appended to or finished again.
CompressedPart GrowingPart::Finish(const QByteArray& tail) const {
    // A copy of the stream takes the closing bytes and ends; the stream itself goes on.
    z_stream copy{};
    deflateCopy(&copy, &s_->z);
    CompressedPart part;
    part.deflated = s_->out;
    // The copy also carries the input zlib was holding back; it comes out here, after the bytes of
    // `out` and before the tail.
    pump(copy, tail, Z_FINISH, part.deflated);
    deflateEnd(&copy);
    part.crc =
        static_cast<quint32>(crc32_z(s_->crc, reinterpret_cast<const Bytef*>(tail.constData()), tail.size()));
    part.size = s_->size + static_cast<quint64>(tail.size());
    return part;
}

void Package::Write(const QString& path, const QHash<QString, CompressedPart>& compressed, bool durable,
                    int* held) const {
    const auto failed = [&](const QString& reason) {
        return Error(
            ErrCommandFailed,
            QStringLiteral("La commande a échoué : %1 ne peut pas être enregistré (%2)").arg(path, reason));
    };
    // Written beside the target and put in its place once complete, over the name itself (a link
    // there is replaced, never written through) and only while the temporary name still leads to
    // the file written (the folder may be shared); a durable save is also synced. A draft left
    // unfinished is removed.
    sidefile::ReplacingFile durableFile(path);
    QTemporaryFile draftFile(path + QStringLiteral(".XXXXXX"));
    QIODevice& file = durable ? static_cast<QIODevice&>(durableFile) : draftFile;
    QString notPlaced;
    // The most precise reason comes first: a draft that could not take its place, then a
    // supplanted durable file, then the plain file error.
    const auto why = [&] {
        if (!notPlaced.isEmpty()) return notPlaced;
        if (durable && durableFile.supplanted()) return durableFile.errorString();
        return fileMessage(durable ? durableFile.error() : draftFile.error());
    };
    if (!(durable ? durableFile.open(QIODevice::WriteOnly) : draftFile.open())) throw failed(why());
    // QTemporaryFile creates its file for the owner alone; the document is made readable by the
    // others as well.
    if (!durable)
        draftFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
    const auto commit = [&] {
        if (durable) return durableFile.commit(held);
        // Bytes still in Qt's buffer must reach the file before it takes the target's name.
        if (!draftFile.flush()) return false;
        // The draft as its descriptor, open since it was made, gives it.
        struct stat ours {};
        bool supplanted = false;
        QByteArray keptAt;
        if (::fstat(draftFile.handle(), &ours) != 0 ||
            !sidefile::ExchangeInto(QFile::encodeName(draftFile.fileName()), QFile::encodeName(path), ours,
                                    &supplanted, &keptAt)) {
            notPlaced = sidefile::NotPlaced(errno, supplanted, keptAt);
            return false;
        }
        // The draft is now the document, so its automatic removal is turned off. On every earlier
        // failure it stays on and clears the draft.
        draftFile.setAutoRemove(false);
        // A duplicate, because draftFile closes its own descriptor when Write returns.
        if (held) *held = ::dup(draftFile.handle());
        return true;
    };
    // Grows along with the parts, since each directory entry repeats its local header and records
    // where that header starts.
    QByteArray directory;
    quint64 offset = 0;
    quint16 count = 0;
    for (const auto& [name, data] : parts_) {
        const CompressedPart* part = nullptr;
        const auto given = compressed.constFind(name);
        if (given != compressed.cend()) {
            part = &*given;
        } else {
            Cached& c = cache_[name];
            // The isNull test matters for an empty part: a fresh cache entry compares equal to it,
            // yet has no deflate stream. `part` points into cache_, so it is used up before the
            // next insertion can move the entries.
            if (c.source.isNull() || c.source != data) c = {data, Deflate(data)};
            part = &c.part;
        }
        const QByteArray utf8 = name.toUtf8();
        // The plain zip format has 32-bit sizes and offsets and a 16-bit count. Larger values are
        // refused here, before the casts below would cut them.
        if (part->size >= 0xffffffffu || static_cast<quint64>(part->deflated.size()) >= 0xffffffffu ||
            offset >= 0xffffffffu || count == 0xffff)
            throw failed(QStringLiteral("document trop grand"));
        // Local header: version 2.0, names in UTF-8 (bit 11), deflate, no date.
        QByteArray header;
        le32(header, 0x04034b50);
        le16(header, 20);
        le16(header, 0x0800);
        le16(header, 8);
        le16(header, 0);
        // The date packs the years since 1980, the month and the day: 0 << 9 | 1 << 5 | 1 = 0x21.
        // Being fixed, it lets the same parts give the same bytes.
        le16(header, 0x21); // 1 January 1980
        le32(header, part->crc);
        le32(header, static_cast<quint32>(part->deflated.size()));
        le32(header, static_cast<quint32>(part->size));
        le16(header, static_cast<quint16>(utf8.size()));
        le16(header, 0);
        header += utf8;
        if (file.write(header) != header.size() || file.write(part->deflated) != part->deflated.size())
            throw failed(why());
        le32(directory, 0x02014b50);
        le16(directory, 20);
        // Copies the local header from after its 4-byte signature to the end of its 30 fixed
        // bytes, as the directory entry has the same fields in the same order.
        directory += header.mid(4, 26);
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        le32(directory, 0); // external attributes
        // Must come before `offset` moves on: it is where this part's local header starts. A first
        // part named "a.xml" with 100 compressed bytes puts the next one at 30 + 5 + 100 = 135.
        le32(directory, static_cast<quint32>(offset));
        directory += utf8;
        offset += static_cast<quint64>(header.size() + part->deflated.size());
        ++count;
    }
    // The test in the loop saw the offset before each part; this one covers the last part, after
    // which the directory starts.
    if (offset >= 0xffffffffu) throw failed(QStringLiteral("document trop grand"));
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    // The count is given twice, for this disk and for the whole archive, which are the same in a
    // single-volume file.
    le16(end, count);
    le16(end, count);
    le32(end, static_cast<quint32>(directory.size()));
    le32(end, static_cast<quint32>(offset));
    le16(end, 0);
    // The order counts: commit runs only when the directory and end record were written in full,
    // so an incomplete archive never takes the target's name.
    if (file.write(directory) != directory.size() || file.write(end) != end.size() || !commit())
        throw failed(why());
}

} // namespace word
