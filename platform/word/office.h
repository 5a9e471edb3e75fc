#pragma once
// A produced document handed to the user: opened with the desktop's program for it, printed or
// converted to PDF through the office suite (LibreOffice, headless) when it is installed.
#include <QString>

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
// Prints on the named printer ("" = the default one), its fields brought up to date first.
PrintOutcome PrintDocument(const QString& path, const QString& printerName = QString(),
                           QString* error = nullptr);

// Writes <outputFolder>/<name>.pdf with its fields and index up to date; false when no office
// suite is installed or it failed.
bool ConvertToPdf(const QString& path, const QString& outputFolder, QString* pdfPath = nullptr,
                  QString* error = nullptr);

// Has the office suite bring every field and index of the document up to date (an index with its
// page numbers, a table of contents), through its scripting bridge, and write the result to
// `output` as a document (.docx) or, when `output` ends in ".pdf", as a PDF file. False (and a
// French text) when the office suite or its bridge is not installed or the update failed. The
// print and PDF routes above call it first, so that what comes out holds the filled index.
// `output` may be `path` itself: it is replaced only once the updated document is complete.
bool UpdateFields(const QString& path, const QString& output, QString* error = nullptr);

// A new, unnamed document based on the template in the office suite (the shell's "new" verb);
// without a suite, the template is opened.
bool NewFromTemplateWithDesktop(const QString& templatePath, QString* error = nullptr);

} // namespace word
