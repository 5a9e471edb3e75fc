/*
 * Opens a template into the shared AppWord and passes finished documents to an opener, with
 * failures reported to the user or the log. OuvreWord loops until a document is built or the user
 * gives up, and a caller may count on a new AppWord only after it returns true.
 */
#include "core/app/modword.h"

#include "core/app/etat.h"
#include "core/app/message.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/word/error.h"
#include "platform/word/office.h"
#include "platform/word/templates.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ModWord {

std::unique_ptr<word::Document> AppWord;

void TestVersionWord() {
    const QString suite = word::OfficeProgram();
    ModGestionErr::EcritLog(QStringLiteral("Nom Word dans registre =") + suite);
    ModGestionErr::EcritLog(QStringLiteral("Version Word =") +
                            (suite.isEmpty() ? QStringLiteral("documents .docx sans suite bureautique")
                                             : QStringLiteral("documents .docx")));
}

void ModelesParDefaut() {
    try {
        // Only word::Error is absorbed here; an exception of another type reaches the caller.
        word::WriteMissingTemplates(MonDossierJob);
    } catch (const word::Error& e) {
        ModGestionErr::EcritLog(QStringLiteral("Modèles par défaut non écrits : ") + e.Description());
    }
}

bool MontreDocument(const QString& chemin, const Ouvreur& ouvre) {
    QString erreur;
    if (ouvre(chemin, &erreur)) return true;
    ModGestionErr::EcritLog(QStringLiteral("Ouverture de ") + chemin + QStringLiteral(" : ") + erreur);
    const QFileInfo fichier(chemin);
    ui::PointeurNormal();
    // `erreur` may come back empty, in which case the message gives a general reason.
    ui::dialogs().MsgBox(
        QStringLiteral("Le document %1 a été enregistré dans le dossier\n%2\n\nmais il n'a "
                       "pas pu être ouvert : %3.\nOuvrez-le depuis ce dossier avec "
                       "votre traitement de texte.")
            .arg(fichier.fileName(), QDir::toNativeSeparators(fichier.absolutePath()),
                 erreur.isEmpty() ? QStringLiteral("aucun programme ne l'a pris en charge") : erreur),
        ui::vbOKOnly | ui::vbExclamation, ModVOLYRA::TitreApplication());
    return false;
}

bool OuvreWord(const QString& modele, bool nouveauDocument) {
    // The destructor restores the normal pointer on every way out of the function, exceptions
    // included.
    struct PointeurNormal {
        ~PointeurNormal() { ui::PointeurNormal(); }
    } normal;
    TestVersionWord();
    // The warning does not end the call: opening is still tried, and if it fails the error box
    // below follows.
    if (!ModFonction::FichierExiste(modele))
        ui::dialogs().MsgBox(QStringLiteral("Ce fichier modèle n'existe pas\n") + modele, ui::vbOKOnly,
                             ModVOLYRA::TitreApplication());
    ModGestionErr::EcritLog(QStringLiteral("Ouverture document Word : ") + modele);
    for (;;) {
        try {
            // The new document is built before the assignment, so a failure leaves the previous
            // one in AppWord.
            AppWord = std::make_unique<word::Document>(nouveauDocument ? word::Document::FromTemplate(modele)
                                                                       : word::Document::Open(modele));
            return true;
        } catch (const word::Error& e) {
            Reponse = ModVOLYRA::RepMsg(
                QStringLiteral("Erreur N° %1\n%2\nModWord").arg(e.Number()).arg(e.Description()),
                QStringLiteral(".OuvreWord_1"), ui::MessageAbandonnerReessayer);
            if (Reponse == ui::vbRetry) continue;
            if (Reponse == ui::vbIgnore) {
                // Go on without the template: the windows fill a plain document.
                QTemporaryDir dir;
                // The plain template lives in a folder deleted when `dir` goes out of scope, after
                // the document is built. It is opened as a new document whatever `nouveauDocument`
                // says. An exception thrown here is outside the try, so it goes to the caller
                // instead of the error box.
                const QString plain = dir.filePath(word::TemplateFileName(word::TemplateKind::Normal));
                word::WriteTemplate(word::TemplateKind::Normal, plain);
                AppWord = std::make_unique<word::Document>(word::Document::FromTemplate(plain));
                return true;
            }
            return false;
        }
    }
}

} // namespace ModWord
