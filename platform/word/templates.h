#pragma once
// The program's default templates, written so that a fresh installation has them: each holds
// the paragraph styles, tab stops, form fields and page set-up that its production uses, and
// the user may change them afterwards in the word processor.
#include <QList>
#include <QString>
#include <QStringList>

namespace word {

enum class TemplateKind {
    Normal,        // plain document: the concordance of the catalogue's index, the address export's fallback
    Catalogue,     // show catalogue: "Titre 1" to "Titre 4", "Liste à puces", "Image", "Normal"
    RaceIndex,     // race index: "Normal" headings, "Liste à puces" lines name TAB first TAB last
    JudgeLetter,   // letter to a judge: its form fields
    PrizeList,     // prize list: "Titre 1" awards, "Liste à puces" cages
    AddressExport, // address lists: "Normal" lines of tab-separated fields, landscape
};

QList<TemplateKind> AllTemplates();
// "Normal.dotx", "CATALOG.dotx", "IndexRace.dotx", "JUGE.dotx", "Palmares.dotx", "Export.dotx".
QString TemplateFileName(TemplateKind kind);

// Writes the template (replacing a file of that name). Throws Error 4198 when it cannot.
void WriteTemplate(TemplateKind kind, const QString& path);
// Writes into the folder every default template that is not there yet (a file of that name in
// any letter case counts); returns the paths written.
QStringList WriteMissingTemplates(const QString& folder);

} // namespace word
