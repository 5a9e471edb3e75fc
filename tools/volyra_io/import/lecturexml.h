#pragma once
// The registration file read through once, one registration (InsEnt) at a time, by the reader of
// untrusted XML files of core/common (`ModLectureXml`): no DTD, no entity other than the
// predefined ones and character references, a bounded depth, bounded pieces and registrations,
// bytes valid in the file's encoding; anything else makes the whole file refused. The import reads
// the file a first time to check it whole before it writes anything, then a second time to import.
#include "core/common/lecturexml.h"

namespace VolyraIO {

using ModLectureXml::ElementXml;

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
