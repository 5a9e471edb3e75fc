#pragma once
// The registration file read through once, one registration at a time, in memory bounded whatever
// the file. The file comes from the web site and is not trusted: no DTD, no entity other than the
// predefined ones and character references, a bounded depth, bounded pieces and registrations,
// bytes valid in the file's encoding; anything else makes the whole file refused. The import reads
// the file a first time to check it whole before it writes anything, then a second time to import.
#include <QIODevice>
#include <QString>
#include <QXmlStreamAttributes>
#include <functional>
#include <memory>
#include <vector>

namespace VolyraIO {

struct ElementXml {
    QString nom;
    QXmlStreamAttributes attributs;
    std::vector<std::unique_ptr<ElementXml>> enfants; // child elements only: text and comments are dropped

    bool aAttribut(const QString& n) const { return attributs.hasAttribute(n); }
    QString attribut(const QString& n) const { return attributs.value(n).toString(); }
    // Every element of that name from this one down, in document order.
    void Cherche(const QString& n, std::vector<const ElementXml*>& out) const;
};

// Deeper files are refused: no registration file nests more than a handful of levels.
constexpr int ProfondeurMaxXml = 64;
// A tag with its attributes, a text or a comment longer than this (characters) is refused.
constexpr qsizetype LongueurMaxJetonXml = qsizetype(1) << 20;
// One registration (an InsEnt element and all it holds): a few hundred cages at the most.
constexpr qsizetype LongueurMaxInscriptionXml = qsizetype(4) << 20; // characters
constexpr int ElementsMaxInscriptionXml = 20000;
constexpr int AttributsMaxInscriptionXml = 200000;

struct LectureXml {
    QString erreur;             // French, with the line and column of the fault; empty when read whole
    long long inscriptions = 0; // InsEnt elements handed over
};

// Hands each InsEnt element of the file, in document order, to `inscription` (when given) as a tree
// of its own (one inside another comes after it), and keeps nothing else. Stops at the first fault,
// an exception of `inscription` goes through.
LectureXml ParcourtInscriptions(QIODevice& source,
                                const std::function<void(const ElementXml&)>& inscription = {});

} // namespace VolyraIO
