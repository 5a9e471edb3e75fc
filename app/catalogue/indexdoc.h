#pragma once
// The index of the word-processor catalogue: a concordance of the categories and races of the
// cage range (in cage order, a name again each time the order comes back to it) and of the
// breeders who take part, written as the two-column table of "Index.Doc"; every occurrence of
// those names in the catalogue is marked as an index entry, and the index (two columns, indented,
// no letter headings) goes on a new last page.
#include "app/catalogue/production.h"
#include "platform/word/document.h"

namespace VolyraCatalogue {

// The names of the concordance, in their order. The cancel flag is not cleared between the cage
// walk and the breeder walk: a cancel in the first leaves one breeder row.
QStringList Concordance(dao::Database& db, long premiere, long derniere, const Suivi& suivi);

// Writes `concordance` (on the template `normal`) as the table of `cheminIndexDoc`, marks the
// entries in `catalogue` and inserts the index at its end. The index is built by the word
// processor when it opens or prints the document (the office layer updates its fields first).
void GenereIndex(word::Document& catalogue, const QStringList& noms, const QString& normal,
                 const QString& cheminIndexDoc);

// The catalogue, saved with its index, given the index's text with each entry's page numbers as
// the office suite lays the saved file out and prints it, then saved again: the document the
// user opens needs no update of its fields, and its index entries stay as written. False (the
// reason in `erreur`) when it could not be done; the document then keeps its index field.
bool RemplitIndex(word::Document& catalogue, QString* erreur);

} // namespace VolyraCatalogue
