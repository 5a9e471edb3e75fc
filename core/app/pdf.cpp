/*
 * Turns print jobs into PDF files for mailing by swapping the device behind the program's printer.
 * PreparePdf makes the folders and sets PdfActif; an ExecutionPdf object then holds the former
 * device and job name while the jobs run, and its destructor puts them back. FichierPdf works out
 * a job's file from the same folder.
 */
#include "core/app/pdf.h"

#include "core/app/etat.h"
#include "core/app/sanserreur.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/print/printer.h"

#include <QDir>

namespace ModPdfCreator {

QString VersionPdfCreator;

QString DossierPdfMail() {
    return ModFonction::AjouteBackslash(MonDossierJob + QStringLiteral("PdfMail"));
}

bool IsPdfMail() {
    using namespace ModPostRunner2;
    VersionPdfCreator = QStringLiteral("0");
    // Empty or "AUCUN" means that no mail program is set, so InitPgmMail is called before the file
    // is looked for.
    if (PgmPostRunner.isEmpty() || PgmPostRunner == QLatin1String("AUCUN")) InitPgmMail(false);
    const bool ok = ModFonction::FichierExiste(PgmPostRunner);
    if (!ok) ModGestionErr::EcritLog(QStringLiteral("IsPdfMail PgmPostRunner=") + PgmPostRunner);
    return ok;
}

QString FichierPdf(const QString& document, const QString& titre) {
    return print::PdfFileName(DossierPdfMail(), document, titre);
}

bool PreparePdf(const QString& document) {
    const QString dossier = DossierPdfMail();
    ModGestionErr::EcritLog(QStringLiteral("Utilisation dossier ") + dossier +
                            QStringLiteral(" pour le document ") + document);
    for (const char* sous : SousDossiers) CreeDossier(dossier + QString::fromLatin1(sous));
    const bool ok = ModFonction::DossierExiste(dossier);
    ModVOLYRA::RestaurePdfCreator = &RestaurePdfCreator; // at program end
    ModVOLYRA::PdfActif = ok;
    return ok;
}

void RestaurePdfCreator() {
    ModVOLYRA::PdfActif = false;
}

ExecutionPdf::ExecutionPdf(const QString& document) : nom_(print::printer().DocumentName()) {
    // The exchange hands back the former device, which this object owns until its destructor
    // returns it.
    appareil_ = print::printer().ExchangeBackend(print::PdfMailFolder(DossierPdfMail(), document));
}

ExecutionPdf::~ExecutionPdf() {
    print::Printer& p = print::printer();
    // An open job is abandoned while the PDF device is still in place. The two steps are guarded
    // separately, so an error in the first does not stop the device from being restored.
    ModVOLYRA::SansErreur(QStringLiteral("ExecutionPdf"), [&] {
        if (p.JobOpen()) p.KillDoc();
    });
    ModVOLYRA::SansErreur(QStringLiteral("ExecutionPdf"), [&] { p.SetBackend(std::move(appareil_)); });
    p.SetDocumentName(nom_);
}

void CreeDossier(const QString& dossier) {
    if (ModFonction::DossierExiste(dossier)) return;
    ModGestionErr::EcritLog(QStringLiteral("Dossier ") + dossier + QStringLiteral(" n'existe pas création"));
    if (!CreationDir(dossier)) ModGestionErr::EcritLog(QStringLiteral("Erreur création dossier ") + dossier);
}

bool CreationDir(const QString& dossier) {
    return QDir().mkpath(dossier);
}

int ImprimantePdf(const QString& nom) {
    const QStringList noms = print::PrinterNames();
    for (int i = 0; i < noms.size(); ++i)
        if (noms[i].compare(nom, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace ModPdfCreator
