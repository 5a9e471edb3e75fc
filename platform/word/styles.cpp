/*
 * Turns the styles part of a document into a list of styles and finds one by the name a person
 * would give it: the stored name, the French name, an alias or the identifier. The constructor
 * fills two parallel lists, and Find remembers each answer of search in found_, which therefore
 * relies on the lists staying as they were built. ById and DefaultParagraph scan the same list
 * without the cache.
 */
#include "platform/word/styles.h"

#include "platform/word/xml.h"

#include <QHash>

namespace word {

namespace {

// French names of the built-in styles, by the English name that the styles part stores.
const QHash<QString, QString>& frenchNames() {
    // Built once, on first use. DisplayName folds the name it looks up, so a key must be lower
    // case without outer blanks or it is never found.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n{
            {QStringLiteral("normal"), QStringLiteral("Normal")},
            {QStringLiteral("title"), QStringLiteral("Titre")},
            {QStringLiteral("subtitle"), QStringLiteral("Sous-titre")},
            {QStringLiteral("list bullet"), QStringLiteral("Liste à puces")},
            {QStringLiteral("list number"), QStringLiteral("Liste à numéros")},
            {QStringLiteral("list"), QStringLiteral("Liste")},
            {QStringLiteral("body text"), QStringLiteral("Corps de texte")},
            {QStringLiteral("header"), QStringLiteral("En-tête")},
            {QStringLiteral("footer"), QStringLiteral("Pied de page")},
            {QStringLiteral("caption"), QStringLiteral("Légende")},
            {QStringLiteral("index heading"), QStringLiteral("Titre index")},
            {QStringLiteral("table grid"), QStringLiteral("Grille du tableau")},
            {QStringLiteral("hyperlink"), QStringLiteral("Lien hypertexte")},
        };
        for (int i = 1; i <= 9; ++i) {
            n.insert(QStringLiteral("heading %1").arg(i), QStringLiteral("Titre %1").arg(i));
            n.insert(QStringLiteral("index %1").arg(i), QStringLiteral("Index %1").arg(i));
        }
        // Starts at 2 because the first level has no number: "list bullet", entered above.
        for (int i = 2; i <= 5; ++i)
            n.insert(QStringLiteral("list bullet %1").arg(i), QStringLiteral("Liste à puces %1").arg(i));
        return n;
    }();
    return names;
}

// Inner blanks are kept: " Titre 1 " gives "titre 1".
QString folded(const QString& s) {
    return s.trimmed().toCaseFolded();
}

} // namespace

StyleTable::StyleTable(const QByteArray& stylesPart) {
    // Without a styles part the table stays empty and every lookup finds nothing.
    if (stylesPart.isEmpty()) return;
    QDomDocument doc = xml::Parse(stylesPart, QStringLiteral("styles"));
    const xml::Names w(doc, xml::NsW, QStringLiteral("w"));
    for (QDomElement s = doc.documentElement().firstChildElement(w("style")); !s.isNull();
         s = s.nextSiblingElement(w("style"))) {
        StyleInfo info;
        info.id = s.attribute(w("styleId"));
        info.type = s.attribute(w("type"), QStringLiteral("paragraph"));
        // A style without a name goes by its identifier.
        info.name = xml::Child(s, w("name")).attribute(w("val"), info.id);
        info.next = xml::Child(s, w("next")).attribute(w("val"));
        const QString def = s.attribute(w("default"));
        // The three spellings of true in the format; a missing attribute means false.
        info.isDefault =
            def == QLatin1String("1") || def == QLatin1String("true") || def == QLatin1String("on");
        QStringList aliases;
        // One attribute holds all aliases, separated by commas: "Corps, ,Texte" gives "corps" and
        // "texte".
        for (const QString& a : xml::Child(s, w("aliases")).attribute(w("val")).split(QLatin1Char(',')))
            if (!a.trimmed().isEmpty()) aliases << folded(a);
        styles_.push_back(info);
        // Added even when empty, so that index i means the same style in both lists.
        aliases_.push_back(aliases);
    }
}

std::optional<StyleInfo> StyleTable::Find(const QString& name) const {
    const auto known = found_.constFind(name);
    // A remembered miss is found here too, as an empty optional, and is not searched again.
    if (known != found_.constEnd()) return *known;
    return *found_.insert(name, search(name));
}

std::optional<StyleInfo> StyleTable::search(const QString& name) const {
    const QString wanted = folded(name);
    QString wantedNoBlanks = wanted;
    wantedNoBlanks.remove(QLatin1Char(' '));
    // The stored name first, then the French name of a built-in, then aliases and identifiers.
    for (const StyleInfo& s : styles_)
        if (folded(s.name) == wanted) return s;
    // Comes second so that a style really stored as "Titre 1" wins over the built-in "heading 1"
    // shown under that name.
    for (const StyleInfo& s : styles_)
        if (folded(DisplayName(s.name)) == wanted) return s;
    for (size_t i = 0; i < styles_.size(); ++i)
        if (aliases_[i].contains(wanted)) return styles_[i];
    // Identifiers are compared without blanks: "Titre 1" finds the identifier "Titre1".
    for (const StyleInfo& s : styles_)
        if (folded(s.id) == wantedNoBlanks) return s;
    return std::nullopt;
}

// Exact match, unlike Find: case and blanks count.
std::optional<StyleInfo> StyleTable::ById(const QString& id) const {
    for (const StyleInfo& s : styles_)
        if (s.id == id) return s;
    return std::nullopt;
}

std::optional<StyleInfo> StyleTable::DefaultParagraph() const {
    for (const StyleInfo& s : styles_)
        if (s.type == QLatin1String("paragraph") && s.isDefault) return s;
    return std::nullopt;
}

// "Heading 1" gives "Titre 1"; a name that is not in the table comes back as it was stored, case
// included.
QString StyleTable::DisplayName(const QString& storedName) {
    return frenchNames().value(folded(storedName), storedName);
}

} // namespace word
