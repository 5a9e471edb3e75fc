#pragma once
// PDF documents for the mail queue. The PDF files are written straight by the printer's PDF
// device: after PreparePdf(N), every print job titled T becomes <job folder>PdfMail/N_T.pdf (a
// title taken from data made safe for a file name), replacing a file of that name; nothing of the
// system is changed, so there is nothing to restore.
#include <QString>

namespace ModPdfCreator {

extern QString VersionPdfCreator;
// The mail folder and its sub-folders for waiting, sent, failed and address-less documents.
QString DossierPdfMail();
inline const char* const SousDossiers[] = {"Attente", "Envoye", "Erreur", "NoMail"};

// True when PDF documents can be mailed: the mail program is there.
bool IsPdfMail();
// Makes the folders and points the program's printer at the mail folder for documents of kind N.
bool PreparePdf(const QString& document);
// Points the program's printer back at the system's printer.
void RestaurePdfCreator();
// The PDF file a job of that title makes after PreparePdf(document).
QString FichierPdf(const QString& document, const QString& titre);
// Creates the folder and its parents when missing; logs.
void CreeDossier(const QString& dossier);
bool CreationDir(const QString& dossier);
// Index of the installed printer of that name (any letter case), -1 when none.
int ImprimantePdf(const QString& nom);

} // namespace ModPdfCreator
