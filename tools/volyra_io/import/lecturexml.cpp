/*
 * Narrows the general element reader of core/common to registrations: it sets the element name,
 * the three limits and the text for one that is too large, then reduces the result to a message
 * and a count.
 */
#include "tools/volyra_io/import/lecturexml.h"

namespace VolyraIO {

LectureXml ParcourtInscriptions(QIODevice& source,
                                const std::function<void(const ElementXml&)>& inscription) {
    const ModLectureXml::ElementsXml quoi{QStringLiteral("InsEnt"), QStringLiteral("inscription trop grande"),
                                          LongueurMaxInscriptionXml, ElementsMaxInscriptionXml,
                                          AttributsMaxInscriptionXml};
    const ModLectureXml::LectureXml l = ModLectureXml::ParcourtElements(source, quoi, inscription);
    return {l.Message(), l.elements};
}

} // namespace VolyraIO
