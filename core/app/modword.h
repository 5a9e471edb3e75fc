#pragma once
// The documents of the word processor: the catalogue, the judges' letters and the prize list are
// made from templates. OuvreWord opens a template, as a new document based on it or the
// template itself for editing, into the shared document AppWord that the windows then fill.
#include "platform/word/document.h"

#include "platform/word/office.h"

#include <QString>
#include <functional>
#include <memory>

namespace ModWord {

// The document being produced; set by OuvreWord, kept until the next one replaces it.
extern std::unique_ptr<word::Document> AppWord;

// True when the document is ready in AppWord. A missing template is reported first; a template
// that cannot be read goes to the error box ".OuvreWord_1" (Abandonner gives false, Réessayer
// tries again, Ignorer goes on with an empty document).
bool OuvreWord(const QString& modele, bool nouveauDocument);

// Logs the office suite that opens and prints the documents and its version; documents are
// written by the program itself, so no version of it is too old to fill them.
void TestVersionWord();

// Writes into the job folder the default templates that are missing there, so that a fresh
// installation has them; a failure is logged.
void ModelesParDefaut();

// Hands a finished document to the user through `ouvre` (the desktop's program for it). When
// nothing opens it, the user is told where the document was written (its name and its folder)
// and why it did not open; the log says so too. False in that case.
using Ouvreur = std::function<bool(const QString& chemin, QString* erreur)>;
bool MontreDocument(const QString& chemin, const Ouvreur& ouvre = word::OpenWithDesktop);

} // namespace ModWord
