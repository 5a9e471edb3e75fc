/*
 * Builds the main window and ties its buttons to the import, the two exports and the mailing of
 * the log. Form_Load runs the start and must succeed before the handlers are used, since they work
 * on the Session it fills, with its open database. An import leaves its outcome in Anomalie and
 * Refus, which decide the question asked and whether the mail controls become available. The
 * import and the opening of the log go through the replaceable functions Importe and AfficheTexte.
 * Closing the window saves the XML path.
 */
#include "tools/volyra_io/form1.h"

#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "tools/volyra_io/exportation.h"
#include "tools/volyra_io/mailing.h"

#include "core/common/gestionerr.h"
#include "tools/volyra_io/import/importation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace VolyraIO {

namespace {

const QString Crlf = QStringLiteral("\r\n");

int question(const QString& texte) {
    return ui::dialogs().MsgBox(texte, ui::vbYesNo | ui::vbQuestion, Titre());
}

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    Dessine();
    Importe = [this](const QString& chemin, bool logDetail, bool& anomalie) {
        ContexteImport ctx;
        // The address is taken when an import runs, not when the form is built, so the database
        // may be opened later by Form_Load.
        ctx.db = &S.Db;
        ctx.ecritLog = [](const QString& ligne) { ModGestionErr::EcritLog(ligne); };
        ctx.logDetail = logDetail;
        const bool fin = ImportInscriptions(ctx, chemin);
        // An anomaly is only ever added: a flag the caller had already raised stays raised.
        // CmdImportInscription_Click clears it before each import.
        anomalie = anomalie || ctx.anomalie;
        Refus = ctx.refus;
        return fin;
    };
    AfficheTexte = [](const QString& chemin) { shell::OpenDocument(chemin); };
}

void Form1::Dessine() {
    ui::Forme f(this);
    f.Fenetre("Form1", QStringLiteral("Exportation/Importation données pour site Web V") + TexteVersion(),
              7830, 5430);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 120, 120, 7500, 2940, QStringLiteral("Importation"));
    // Controls added through f1 are children of Frame1, so their positions count from the frame's
    // corner and not from the window's.
    ui::Forme f1(Frame1);
    CmdImportInscription = f1.Ajoute<QPushButton>("CmdImportInscription", 240, 360, 3000, 495,
                                                  QStringLiteral("Import Inscription"));
    Label1 = f1.Ajoute<QLabel>("Label1", 240, 990, 1920, 285, QStringLiteral("Base de donnée"));
    TxtBD = f1.Ajoute<QLineEdit>("TxtBD", 2220, 960, 5100, 315);
    TxtBD->setReadOnly(true);
    Label2 = f1.Ajoute<QLabel>("Label2", 240, 1410, 1920, 285, QStringLiteral("Fichier XML import"));
    TxtXML = f1.Ajoute<QLineEdit>("TxtXML", 2220, 1380, 5100, 315);
    Label3 = f1.Ajoute<QLabel>("Label3", 240, 1830, 1920, 285, QStringLiteral("Destinataire : "));
    TxtDest = f1.Ajoute<QLineEdit>("TxtDest", 2220, 1800, 5100, 315);
    // The recipient and the mail button stay disabled until an import is refused or reports
    // anomalies.
    TxtDest->setEnabled(false);
    CmdMail = f1.Ajoute<QPushButton>("CmdMail", 240, 2280, 3000, 495, QStringLiteral("Envoi log par Mail"));
    CmdMail->setEnabled(false);
    Frame2 = f.Ajoute<QGroupBox>("Frame2", 120, 3180, 7500, 1560, QStringLiteral("Exoprtation"));
    ui::Forme f2(Frame2);
    CmdExportTable = f2.Ajoute<QPushButton>("CmdExportTable", 240, 360, 3000, 435,
                                            QStringLiteral("Exportation tables pour site"));
    LblTable = f2.Ajoute<QLabel>("LblTable", 3360, 420, 3960, 315);
    CmdAnimaux = f2.Ajoute<QPushButton>("CmdAnimaux", 240, 900, 3000, 435,
                                        QStringLiteral("Exportation tables Animaux"));
    LblAnimaux = f2.Ajoute<QLabel>("LblAnimaux", 3360, 960, 3960, 315);
    for (QLabel* l : {LblTable, LblAnimaux}) l->setFrameShape(QFrame::Box);
    ChkLogDetail = f.Ajoute<QCheckBox>("ChkLogDetail", 120, 4860, 2500, 300, QStringLiteral("Log détaillée"));

    connect(CmdImportInscription, &QPushButton::clicked, this, &Form1::CmdImportInscription_Click);
    connect(CmdExportTable, &QPushButton::clicked, this, &Form1::CmdExportTable_Click);
    connect(CmdAnimaux, &QPushButton::clicked, this, &Form1::CmdAnimaux_Click);
    connect(CmdMail, &QPushButton::clicked, this, &Form1::CmdMail_Click);
    // clicked is emitted for a user's action but not by setChecked, which is why Form_Load calls
    // the handler itself.
    connect(ChkLogDetail, &QCheckBox::clicked, this, &Form1::ChkLogDetail_Click);
    connect(TxtXML, &QLineEdit::editingFinished, this, &Form1::TxtXML_LostFocus);
}

// On any result but Demarre it returns before filling the controls, and demarre_ stays unset,
// which closeEvent relies on.
Issue Form1::Form_Load(const QDateTime& maintenant) {
    const Issue issue = Demarrage(S, shell::ProgramFolder(), maintenant);
    if (issue != Issue::Demarre) return issue;
    TxtBD->setText(S.NomBase);
    TxtXML->setText(S.FichierXml);
    ChkLogDetail->setChecked(S.LogDetail);
    ChkLogDetail_Click();
    // These labels are more than display: the export handlers read their target path back from
    // them.
    LblTable->setText(S.DossierDocuments + QStringLiteral("ExportTab.XML"));
    LblAnimaux->setText(S.DossierDocuments + QStringLiteral("ExportAnimaux.XML"));
    TxtDest->setText(DestinataireDefaut());
    CmdMail->setVisible(S.MailPresent);
    demarre_ = true;
    return issue;
}

void Form1::ChkLogDetail_Click() {
    LogDetail = ChkLogDetail->isChecked();
}

// Copies the typed path into the session, where both the import and closeEvent take it from. Qt
// emits editingFinished on Enter as well as on loss of focus.
void Form1::TxtXML_LostFocus() {
    S.FichierXml = TxtXML->text();
}

void Form1::SauveLogDetail() {
    // The qualifier is needed because the member of the same name hides the free function inside
    // the class.
    VolyraIO::SauveLogDetail(ChkLogDetail->isChecked());
}

void Form1::CmdImportInscription_Click() {
    // The results of the previous import are cleared first, so they cannot decide the question
    // asked after this one.
    Anomalie = false;
    Refus.clear();
    if (!ModFonction::FichierExiste(S.FichierXml)) {
        Message(QStringLiteral("Fichier n'existe pas") + Crlf + S.FichierXml);
        return;
    }
    Importe(S.FichierXml, LogDetail, Anomalie);
    SauveLogDetail();
    // Refus is tested before Anomalie, so a refused file gets its own question even when anomalies
    // were flagged too.
    if (!Refus.isEmpty()) {
        // Not "imported with anomalies": nothing of the file went in.
        Reponse = ui::dialogs().MsgBox(QuestionFichierRefuse(S.FichierXml, Refus),
                                       ui::vbYesNo | ui::vbExclamation, Titre());
        CmdMail->setEnabled(true);
        TxtDest->setEnabled(true);
    } else if (Anomalie) {
        Reponse = question(
            QStringLiteral("Inscriptions importées, mais il y a des anomalies, voulez vous ouvrir le "
                           "fichier avec la liste de ces anomalies ?"));
        CmdMail->setEnabled(true);
        TxtDest->setEnabled(true);
    } else {
        Reponse = question(QStringLiteral("Inscriptions importées, voulez vous ouvrir le fichier de LOG"));
    }
    // The anomalies are lines of the exchange log itself.
    if (Reponse == ui::vbYes) AfficheTexte(NomFichierLog);
}

void Form1::CmdExportTable_Click() {
    Exporte(LblTable->text(), &Export);
}

void Form1::CmdAnimaux_Click() {
    Exporte(LblAnimaux->text(), &ExportAnimaux);
}

// Shared by both export buttons, which differ only in path and writing function. The log setting
// is saved before the export, so it is kept even when the export fails.
void Form1::Exporte(const QString& chemin, bool (*ecrit)(dao::Database&, const QString&)) {
    Anomalie = false;
    SauveLogDetail();
    Message(ecrit(S.Db, chemin) ? QStringLiteral("Export table OK dans fichier") + Crlf + chemin
                                : QStringLiteral("Erreur Export Table"));
}

void Form1::CmdMail_Click() {
    // Disabled before sending, and enabled again here only for an invalid address, so that it can
    // be corrected and sent again. After the other results it stays disabled until an import
    // enables it.
    CmdMail->setEnabled(false);
    QString destinataire = TxtDest->text();
    const EnvoiLog r = EnvoieLog(S.Db, destinataire, S.NomBase, S.FichierXml, NomFichierLog);
    // Puts the variable passed to EnvoieLog back in the box, so any change made to the address
    // becomes visible.
    TxtDest->setText(destinataire);
    switch (r) {
    case EnvoiLog::Envoye:
        break;
    case EnvoiLog::AdresseInvalide:
        Message(QStringLiteral("Adresse du destinataire incorrecte : indiquez une adresse mail valide."));
        CmdMail->setEnabled(true);
        break;
    case EnvoiLog::Echec:
        Message(QStringLiteral("Erreur appel PostRunner3"));
        break;
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // After a refused start S.FichierXml may still be empty, for instance when the database could
    // not be opened, and saving it would overwrite the stored path.
    if (demarre_) SauveFichierXml(S.FichierXml);
    event->accept();
}

} // namespace VolyraIO
