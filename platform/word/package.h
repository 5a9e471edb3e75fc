#pragma once
// An Office Open XML package: the parts of a zip archive, read whole into memory and written
// back whole, parts in their original order.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace word {

class Package {
public:
    // Throws Error 5174 when the file does not exist, 5151 when it is not a readable package.
    static Package Read(const QString& path);

    bool Has(const QString& part) const;
    // The part's bytes ("" when missing).
    QByteArray Get(const QString& part) const;
    // Replaces the part, or adds it at the end.
    void Put(const QString& part, const QByteArray& data);
    void Remove(const QString& part);
    QStringList Parts() const;

    // Writes the archive; the file appears, or replaces the one of that name, only once it is
    // complete. Throws Error 4198 when it cannot be written.
    void Write(const QString& path) const;

private:
    std::vector<std::pair<QString, QByteArray>> parts_;
};

} // namespace word
