#pragma once
// The registration file read whole into a small element tree before anything is written. The file
// comes from the web site and is not trusted: no DTD, no entity other than the predefined ones and
// character references, a bounded depth; anything else makes the whole file refused.
#include <QIODevice>
#include <QString>
#include <QXmlStreamAttributes>
#include <memory>
#include <vector>

namespace VolyraIO {

struct ElementXml {
    QString nom;
    QXmlStreamAttributes attributs;
    std::vector<std::unique_ptr<ElementXml>> enfants; // child elements only: text and comments are dropped

    bool aAttribut(const QString& n) const { return attributs.hasAttribute(n); }
    QString attribut(const QString& n) const { return attributs.value(n).toString(); }
    // Every element of that name below this one, in document order.
    void Cherche(const QString& n, std::vector<const ElementXml*>& out) const;
};

// Deeper files are refused: no registration file nests more than a handful of levels.
constexpr int ProfondeurMaxXml = 64;

struct DocumentXml {
    std::unique_ptr<ElementXml> racine; // null when refused
    QString erreur;                     // French, with the line and column; empty when read
};

DocumentXml LitDocumentXml(QIODevice& source);

} // namespace VolyraIO
