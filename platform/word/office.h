#pragma once
// A produced document handed to the user: opened with the desktop's program for it, printed or
// converted to PDF through the office suite (LibreOffice, headless) when it is installed.
#include <QString>
#include <QStringList>

namespace word {

// The office suite's program on the PATH ("soffice" or "libreoffice"); "" when there is none.
QString OfficeProgram();

// Opens the file with the desktop; false (and a French text) when nothing opened it.
bool OpenWithDesktop(const QString& path, QString* error = nullptr);

enum class PrintOutcome {
    Printed, // sent to the printer by the office suite
    Opened,  // no office suite: the document was opened for the user to print
    Failed,
};
// Prints on the named printer ("" = the default one), its fields brought up to date first; a
// document with an index that could not be filled is not printed (Failed, the reason in `error`).
PrintOutcome PrintDocument(const QString& path, const QString& printerName = QString(),
                           QString* error = nullptr);

// Writes <outputFolder>/<name>.pdf with its fields and index up to date; false when no office
// suite is installed, it failed, or the document has an index it could not fill (the reason in
// `error`: no PDF whose index reads as a placeholder).
bool ConvertToPdf(const QString& path, const QString& outputFolder, QString* pdfPath = nullptr,
                  QString* error = nullptr);

// Has the office suite bring every field and index of the document up to date (an index with its
// page numbers, a table of contents), through its scripting bridge, and write the result to
// `output` as a document (.docx) or, when `output` ends in ".pdf", as a PDF file. False (and a
// French text) when the office suite or its bridge is not installed or the update failed. The
// print and PDF routes above call it first, so that what comes out holds the filled index.
// `output` may be `path` itself: it is replaced only once the updated document is complete.
// The document written holds the index as the suite's import keys its entries: for printing;
// the catalogue keeps its own file and fills its index with LayOutIndex.
bool UpdateFields(const QString& path, const QString& output, QString* error = nullptr);

// The lines of the document's alphabetical index as the office suite lays it out and prints it,
// one entry a line with its page numbers ("Brahma, 1, 3"), from one update of the index; the
// document is not changed. False (and a French text) as for UpdateFields, or when it has no index.
bool LayOutIndex(const QString& path, QStringList* entries, QString* error = nullptr);

// A new, unnamed document based on the template in the office suite (the shell's "new" verb);
// without a suite, the template is opened.
bool NewFromTemplateWithDesktop(const QString& templatePath, QString* error = nullptr);

} // namespace word
