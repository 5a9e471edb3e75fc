#include "tools/volyra_io/import/lecturexml.h"

#include <QXmlStreamReader>

namespace VolyraIO {

void ElementXml::Cherche(const QString& n, std::vector<const ElementXml*>& out) const {
    // Iterative, so that the walk never depends on the depth of the tree.
    std::vector<const ElementXml*> pile{this};
    while (!pile.empty()) {
        const ElementXml* e = pile.back();
        pile.pop_back();
        if (e->nom == n) out.push_back(e);
        for (auto it = e->enfants.rbegin(); it != e->enfants.rend(); ++it) pile.push_back(it->get());
    }
}

DocumentXml LitDocumentXml(QIODevice& source) {
    DocumentXml doc;
    QXmlStreamReader r(&source);
    // Predefined entities only; anything declared elsewhere is never expanded.
    r.setNamespaceProcessing(false);
    std::vector<ElementXml*> pile;
    auto refuse = [&](const QString& raison) {
        doc.racine.reset();
        doc.erreur =
            QStringLiteral("ligne %1 colonne %2 : %3").arg(r.lineNumber()).arg(r.columnNumber()).arg(raison);
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("déclaration DOCTYPE refusée"));
            return doc;
        case QXmlStreamReader::EntityReference:
            refuse(QStringLiteral("entité refusée (") + r.name().toString() + QLatin1Char(')'));
            return doc;
        case QXmlStreamReader::StartElement: {
            if (static_cast<int>(pile.size()) >= ProfondeurMaxXml) {
                refuse(
                    QStringLiteral("imbrication trop profonde (plus de %1 niveaux)").arg(ProfondeurMaxXml));
                return doc;
            }
            auto e = std::make_unique<ElementXml>();
            e->nom = r.name().toString();
            e->attributs = r.attributes();
            ElementXml* brut = e.get();
            if (pile.empty())
                doc.racine = std::move(e);
            else
                pile.back()->enfants.push_back(std::move(e));
            pile.push_back(brut);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!pile.empty()) pile.pop_back();
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        refuse(r.errorString());
        return doc;
    }
    if (!doc.racine) refuse(QStringLiteral("aucun élément"));
    return doc;
}

} // namespace VolyraIO
