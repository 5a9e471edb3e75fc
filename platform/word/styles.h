#pragma once
// The styles of a document (its styles part), found by the names the programs use.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace word {

struct StyleInfo {
    QString id;
    QString name; // as stored ("heading 1" for a built-in style)
    QString type; // "paragraph", "character", "table", "numbering"
    QString next; // id of the style of the paragraph that follows ("" = the same)
    bool isDefault = false;
};

class StyleTable {
public:
    StyleTable() = default;
    // Reads a styles part; an empty part gives no styles.
    explicit StyleTable(const QByteArray& stylesPart);

    // By name without regard to case: the stored name, the French name of a built-in style,
    // an alias or the identifier.
    std::optional<StyleInfo> Find(const QString& name) const;
    std::optional<StyleInfo> ById(const QString& id) const;
    // The default paragraph style ("Normal").
    std::optional<StyleInfo> DefaultParagraph() const;
    // The name the programs give a style: the French name of a built-in one.
    static QString DisplayName(const QString& storedName);

private:
    std::optional<StyleInfo> search(const QString& name) const;

    std::vector<StyleInfo> styles_;
    std::vector<QStringList> aliases_;
    // Find's answers by the name asked: the table does not change, and a long document asks for
    // the same few styles at every paragraph.
    mutable QHash<QString, std::optional<StyleInfo>> found_;
};

} // namespace word
