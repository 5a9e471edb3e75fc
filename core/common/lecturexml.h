#pragma once
// An XML file from outside read through once, one element of a given name at a time, in memory
// bounded whatever the file. Such a file is not trusted: no DTD, no entity other than the
// predefined ones and character references, a bounded depth, bounded pieces, attributes of a tag
// and elements, bytes valid in the file's encoding; anything else makes the whole file refused,
// told with its line and column (where a refused construct begins). Read in blocks, in time
// linear in the file's size. The one reader of the registration import (Volyra_IO) and of the veterinary
// services' XML import.
#include <QIODevice>
#include <QString>
#include <QXmlStreamAttributes>
#include <functional>
#include <memory>
#include <vector>

namespace ModLectureXml {

struct ElementXml {
    QString nom;
    QXmlStreamAttributes attributs;
    std::vector<std::unique_ptr<ElementXml>> enfants; // child elements only: text and comments are dropped

    bool aAttribut(const QString& n) const { return attributs.hasAttribute(n); }
    QString attribut(const QString& n) const { return attributs.value(n).toString(); }
    // Every element of that name from this one down, in document order.
    void Cherche(const QString& n, std::vector<const ElementXml*>& out) const;
};

// Deeper files are refused: no exchange file nests more than a handful of levels.
constexpr int ProfondeurMaxXml = 64;
// A tag with its attributes, a text or a comment longer than this (characters) is refused.
constexpr qsizetype LongueurMaxJetonXml = qsizetype(1) << 20;
// A tag with more attributes is refused: no exchange file writes more than a few dozen.
constexpr int AttributsMaxBaliseXml = 256;

// The elements handed over, and the bounds of one of them with all it holds.
struct ElementsXml {
    QString nom;
    // The words of the refusal of one too big ("inscription trop grande"); empty: "élément <nom>
    // trop grand".
    QString tropGrand;
    qsizetype caracteresMax = qsizetype(4) << 20;
    int elementsMax = 20000;
    qsizetype attributsMax = 200000;
};

struct LectureXml {
    QString raison;      // French; empty when the file was read whole
    long long ligne = 0; // where the fault stands; 0 when the file itself could not be read
    long long colonne = 0;
    long long elements = 0; // elements handed over

    // "ligne L colonne C : <raison>" (the reason alone when it stands nowhere); empty when whole.
    QString Message() const;
};

// Hands each element named `quoi.nom`, in document order, to `element` (when given) as a tree of
// its own (one inside another comes after it), and keeps nothing else. Stops at the first fault;
// an exception of `element` goes through.
LectureXml ParcourtElements(QIODevice& source, const ElementsXml& quoi,
                            const std::function<void(const ElementXml&)>& element = {});

} // namespace ModLectureXml
