#pragma once
// An Office Open XML package: the parts of a zip archive, read whole into memory and written
// back whole, parts in their original order.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace word {

// A part's bytes as they are stored in the archive: raw deflate, with the checksum and length of
// the uncompressed bytes.
struct CompressedPart {
    QByteArray deflated;
    quint32 crc = 0;
    quint64 size = 0;
};

// The bytes compressed at once.
CompressedPart Deflate(const QByteArray& data);

// A part compressed as it grows at its end: appended bytes are compressed once, and Finish gives
// the part as it stands followed by closing bytes while the stream stays open for more, so that
// saving a growing document again costs only what was added.
class GrowingPart {
public:
    GrowingPart();
    ~GrowingPart();
    GrowingPart(const GrowingPart&) = delete;
    GrowingPart& operator=(const GrowingPart&) = delete;

    void Reset();
    bool Empty() const;
    void Append(const QByteArray& bytes);
    CompressedPart Finish(const QByteArray& tail) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// What a package read whole into memory may inflate to: each part, and all of them. A part
// beyond is damaged or built to exhaust the memory, and is refused before anything is allocated
// for it.
struct PackageBounds {
    quint64 part = 0;
    quint64 total = 0;
};
// A document: pictures of a few MB each, a few hundred of them at most.
inline constexpr PackageBounds DocumentBounds{256ull << 20, 1024ull << 20};

class Package {
public:
    // Throws Error 5174 when the file does not exist, 5151 when it is not a readable package or
    // goes beyond the bounds.
    static Package Read(const QString& path, const PackageBounds& bounds = DocumentBounds);

    bool Has(const QString& part) const;
    // The part's bytes ("" when missing).
    QByteArray Get(const QString& part) const;
    // Replaces the part, or adds it at the end.
    void Put(const QString& part, const QByteArray& data);
    void Remove(const QString& part);
    QStringList Parts() const;

    // Writes the archive; the file appears, or replaces the one of that name, only once it is
    // complete. Parts named in `compressed` are written from those bytes instead of their own.
    // A part unchanged since the last write is not compressed again. Throws Error 4198 when it
    // cannot be written. A write that is not `durable` (a document saved as it grows, to be saved
    // again) does not wait for the disk to hold it: the file is still put at its name whole. With
    // `held`, a descriptor of the file written, open since it was made, is given to the caller
    // (who closes it).
    void Write(const QString& path, const QHash<QString, CompressedPart>& compressed = {},
               bool durable = true, int* held = nullptr) const;

private:
    std::vector<std::pair<QString, QByteArray>> parts_;
    struct Cached {
        QByteArray source;
        CompressedPart part;
    };
    mutable QHash<QString, Cached> cache_;
};

} // namespace word
