#pragma once
// XML parts read and written as they are: names keep their prefixes, namespace declarations stay
// where they were, and text made only of blanks survives (a blank between two runs is text).
// No document type declarations and no entities beyond the five predefined ones.
#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace word::xml {

inline const QString NsW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString NsR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Throws Error 5151 naming the part when it is not well-formed XML or declares a document type.
QDomDocument Parse(const QByteArray& data, const QString& partName);

// What a reader may read into trees of the parts of one package, each part and all of them: a
// tree takes some forty times the bytes of its part. The parts are counted as they are read, by
// what they hold, whatever their names.
class Budget {
public:
    constexpr Budget(qsizetype part, qsizetype total) : part_(part), left_(total), total_(total) {}
    // Counts the part's bytes; throws Error 5151 naming the part when they go beyond.
    void Take(const QByteArray& data, const QString& partName);
    // Take, then Parse.
    QDomDocument Parse(const QByteArray& data, const QString& partName);

private:
    qsizetype part_;
    qsizetype left_;
    qsizetype total_;
};

// Nodes written as XML text (no root needed) read into `doc` as children of `parent`, before
// `before` (at the end when null). Throws as Parse does.
void ParseInto(QDomDocument& doc, const QString& nodes, QDomElement parent, const QDomNode& before,
               const QString& partName);
// UTF-8, with the declaration the part had (or a standalone one), no added white space.
QByteArray Serialize(const QDomDocument& doc);

// Text that XML can carry: characters it cannot hold are left out.
QString Clean(const QString& text);

// Qualified names under the prefix that a part's root binds to a namespace.
class Names {
public:
    Names() = default;
    // Finds the prefix of `ns` on the root, binding `fallback` to it when the root has none.
    Names(QDomDocument& doc, const QString& ns, const QString& fallback);
    QString operator()(const QString& local) const {
        return prefix_.isEmpty() ? local : prefix_ + ':' + local;
    }
    const QString& prefix() const { return prefix_; }

private:
    QString prefix_;
};

// The local part of a qualified name ("w:p" gives "p").
QString Local(const QString& qualifiedName);

// First child element with that qualified name (a null element when none).
QDomElement Child(const QDomElement& parent, const QString& name);
// The child, created as the first child when missing.
QDomElement EnsureFirstChild(QDomDocument& doc, QDomElement parent, const QString& name);

} // namespace word::xml
