#include "platform/word/package.h"

#include "platform/word/error.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace word {

namespace {

QString zipMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

Error unreadable(const QString& path, const QString& reason) {
    return Error(ErrUnreadable,
                 QStringLiteral("Le document ne peut pas être lu : %1 (%2)").arg(path, reason));
}

} // namespace

Package Package::Read(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw Error(ErrFileNotFound, QStringLiteral("Ce fichier est introuvable : %1").arg(path));
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) throw unreadable(path, zipMessage(code));

    // A document's parts are small; a part that declares more is damaged or built to exhaust the
    // memory, and is refused before anything is allocated for it.
    constexpr zip_uint64_t kMaxPart = 256ull << 20;
    constexpr zip_uint64_t kMaxTotal = 1024ull << 20;
    zip_uint64_t total = 0;
    Package package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/'))) continue; // a folder entry
        total += st.size;
        if (st.size > kMaxPart || total > kMaxTotal) {
            zip_discard(archive);
            throw unreadable(path, QStringLiteral("partie %1 endommagée").arg(name));
        }
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file) zip_fclose(file);
        if (read != static_cast<zip_int64_t>(st.size)) {
            zip_discard(archive);
            throw unreadable(path, QStringLiteral("partie %1 endommagée").arg(name));
        }
        package.parts_.emplace_back(name, data);
    }
    zip_discard(archive);
    if (!package.Has(QStringLiteral("[Content_Types].xml")))
        throw unreadable(path, QStringLiteral("ce n'est pas un document Office Open XML"));
    return package;
}

bool Package::Has(const QString& part) const {
    for (const auto& [name, data] : parts_)
        if (name == part) return true;
    return false;
}

QByteArray Package::Get(const QString& part) const {
    for (const auto& [name, data] : parts_)
        if (name == part) return data;
    return {};
}

void Package::Put(const QString& part, const QByteArray& data) {
    for (auto& [name, bytes] : parts_)
        if (name == part) {
            bytes = data;
            return;
        }
    parts_.emplace_back(part, data);
}

void Package::Remove(const QString& part) {
    std::erase_if(parts_, [&](const auto& p) { return p.first == part; });
}

QStringList Package::Parts() const {
    QStringList names;
    for (const auto& [name, data] : parts_) names << name;
    return names;
}

void Package::Write(const QString& path) const {
    const auto failed = [&](const QString& reason) {
        return Error(
            ErrCommandFailed,
            QStringLiteral("La commande a échoué : %1 ne peut pas être enregistré (%2)").arg(path, reason));
    };
    int code = 0;
    // libzip writes a temporary file beside the target and renames it when the archive is closed.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw failed(zipMessage(code));
    for (const auto& [name, data] : parts_) {
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            const QString reason = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            throw failed(reason);
        }
    }
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw failed(reason);
    }
}

} // namespace word
