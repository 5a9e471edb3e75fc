#pragma once
// PDF documents for the mail queue. A PDF run (ExecutionPdf) of documents of kind N points the
// program's printer at the mail folder: every print job titled T becomes
// <job folder>PdfMail/N_T.pdf (a title taken from data made safe for a file name), replacing a
// file of that name; when the run ends, on every way out, the printer is given back as it was
// (device and job name), so no later printout lands in the mail queue.
#include <QString>

#include <memory>

namespace print {
class Backend;
}

namespace ModPdfCreator {

extern QString VersionPdfCreator;
// The mail folder and its sub-folders for waiting, sent, failed and address-less documents.
QString DossierPdfMail();
inline const char* const SousDossiers[] = {"Attente", "Envoye", "Erreur", "NoMail"};

// True when PDF documents can be mailed: the mail program is there.
bool IsPdfMail();
// Makes the mail folder and its sub-folders for documents of kind N; true when they are there.
bool PreparePdf(const QString& document);
// The PDF set-up is off (the printer is never left on the mail folder: nothing else to restore).
void RestaurePdfCreator();

// A PDF run of documents of kind N: the printer writes to the mail folder (PreparePdf first) for
// the scope's length, then gets back its device and job name; a job left open is abandoned.
class ExecutionPdf {
public:
    explicit ExecutionPdf(const QString& document);
    ~ExecutionPdf();
    ExecutionPdf(const ExecutionPdf&) = delete;
    ExecutionPdf& operator=(const ExecutionPdf&) = delete;

private:
    std::unique_ptr<print::Backend> appareil_;
    QString nom_;
};
// The PDF file a job of that title makes after PreparePdf(document).
QString FichierPdf(const QString& document, const QString& titre);
// Creates the folder and its parents when missing; logs.
void CreeDossier(const QString& dossier);
bool CreationDir(const QString& dossier);
// Index of the installed printer of that name (any letter case), -1 when none.
int ImprimantePdf(const QString& nom);

} // namespace ModPdfCreator
