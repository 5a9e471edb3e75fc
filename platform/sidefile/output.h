#pragma once
// Documents and logs written under names another program may place (a shared job, documents or
// mail folder): never through a link, a pipe or a folder standing there.
#include "platform/sidefile/replace.h"
#include "platform/sidefile/sidefile.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

namespace sidefile {

// `file` (its name set) opened for writing on a regular file of its own under its name, made when
// missing (with `perms`, before the umask): emptied with QIODevice::Truncate, each write at its
// end with QIODevice::Append. A link, a pipe, a folder or another name of a file is neither
// followed nor written (`found` Other); false with errno saying why otherwise.
bool OpenToWrite(QFile& file, QIODevice::OpenMode mode, mode_t perms = 0666, Found* found = nullptr);

// Why a file written could not be put under its name (after `ExchangeInto` or a `Commit` gave
// false with `err`), in French, for the user: "le fichier ne peut pas être mis à sa place : " and
// its cause; when `supplanted`, that another program or account put a file at its temporary name
// and nothing was put in place (and where the file replaced stays, `keptAt`, when it could not be
// put back).
QString NotPlaced(int err, bool supplanted, const QByteArray& keptAt = {});

// A document made anew whole under its name, for a writer that streams it (a PDF painter, a
// package): written into a `Replacement` beside the name and put in place by `commit`, replacing
// what stood there (a link, a pipe, a file), never following it. Dropped or cancelled, the
// temporary goes and the name is untouched. A file that was there gives the new one its
// permissions. With the direct-write fallback, a folder where no file can be made (but whose file
// may be written) has the file itself emptied and written, when it is a regular file of its own.
// Writes are gathered into blocks; a failed one fails the writes after it and the commit.
class ReplacingFile : public QIODevice {
public:
    explicit ReplacingFile(const QString& name);
    ~ReplacingFile() override;

    QString fileName() const { return name_; }
    void setDirectWriteFallback(bool on) { fallback_ = on; }

    // WriteOnly alone; the temporary made. A failure says why in errorString().
    bool open(OpenMode mode) override;
    // Synced, closed and put under the name; false (errorString() saying why) leaves the name as
    // it was, except after a direct write. With `held`, a descriptor of the file placed, open
    // since it was made (-1 after a direct write), is given to the caller, who closes it.
    bool commit(int* held = nullptr);
    void cancelWriting();
    // Refused: the file is put in place by commit() or given up.
    void close() override;

    // What failed (OpenError, WriteError, ResourceError for a full disk, PermissionsError,
    // RenameError), errorString() saying it in French with its cause.
    QFileDevice::FileError error() const { return error_; }
    // The failed commit found another file at its temporary name (a link put there by another
    // program or account), which took no name.
    bool supplanted() const { return supplanted_; }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    static constexpr qint64 BufferSize = 64 << 10;

    bool failed(QFileDevice::FileError kind, int cause);
    // What was written and not yet handed to the file, handed; false once a write failed.
    bool flush();

    QString name_;
    std::unique_ptr<Replacement> replacement_;
    QFile direct_;      // the direct write, opened on the file itself
    QByteArray buffer_; // written, not yet handed to the file (it ends where the device stands)
    qint64 size_ = 0;
    bool fallback_ = false;
    bool broken_ = false; // a write failed: nothing is committed
    bool supplanted_ = false;
    QFileDevice::FileError error_ = QFileDevice::NoError;
};

} // namespace sidefile
