/*
 * Shows the report of a Probe on one database and lets the user pick another file, test again,
 * save the report or send it by mail. LblNomBase is more than a caption: its text is the path that
 * CmdOk_Click tests, so whatever chooses a database writes it there first. The list, the clipboard
 * text and the saved file are each made anew from probe_.Report(). A database taken from the INI
 * file is only shown and waits for the button, while one from the command line, the registry or
 * the file dialog is tested at once.
 */
#include "tools/baseprobe/form1.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include "platform/ui/forme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

namespace baseprobe {

namespace {
const QString kCaption = QStringLiteral("Cohérence base de donnée");
// The path of the command line: one pair of quotes around it is not part of it.
QString SansGuillemets(QString path) {
    // The length is checked because a single quote mark would otherwise count as both the opening
    // and the closing one.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return path;
}
} // namespace

QString AdresseAssistance() {
    return APIINI::GetINIString(QStringLiteral("MailAssistance"), QString()).trimmed();
}

QString LienMail(const QString& address) {
    // The encoding keeps a "&" or "?" in a part from starting a new field of the link; "@" is left
    // readable. An empty address gives "mailto:?subject=Volyra&body=Coller%20ici", a message
    // without recipient.
    return QStringLiteral("mailto:") + QString::fromUtf8(QUrl::toPercentEncoding(address, "@")) +
           QStringLiteral("?subject=Volyra&body=") +
           QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("Coller ici")));
}

Form1::Form1(QWidget* parent) : QWidget(parent) {
    ui::Forme f(this);
    f.Fenetre("Form1", kCaption, 8910, 4290);
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 120, 120, 1215, 495, "Test Base");
    LblNomBase = f.Ajoute<QLabel>("LblNomBase", 1440, 120, 7335 - 1300, 495, "Label1");
    LblNomBase->setCursor(Qt::PointingHandCursor);
    LblNomBase->setToolTip(QStringLiteral("Cliquer pour choisir une autre base"));
    // QLabel has no clicked signal, so the window watches the label's events and eventFilter turns
    // the release of a mouse button into LblNomBase_Click.
    LblNomBase->installEventFilter(this);
    CmdSave = f.Ajoute<QPushButton>("CmdSave", 1440 + 7335 - 1250, 120, 1200, 495, "Enregistrer");
    CmdSave->setToolTip(QStringLiteral("Enregistrer le résultat du test dans un fichier texte"));
    List1 = f.Ajoute<QListWidget>("List1", 0, 720, 8895, 3375);
    connect(CmdOk, &QPushButton::clicked, this, &Form1::CmdOk_Click);
    connect(CmdSave, &QPushButton::clicked, this, &Form1::CmdSave_Click);
}

QString Form1::NomBase() const {
    return LblNomBase->text();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LblNomBase && event->type() == QEvent::MouseButtonRelease) {
        LblNomBase_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // The list keeps its top and fills the rest of the window; max holds the height at 0 when the
    // window is lower than that top.
    List1->setGeometry(0, List1->y(), width(), std::max(0, height() - List1->y()));
}

void Form1::Affiche() {
    // Report() gives the whole report each time, so without the clear the earlier lines would show
    // twice.
    List1->clear();
    List1->addItems(probe_.Report());
}

void Form1::Form_Load(const QStringList& arguments) {
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    // "AUCUN" is the default handed over above and means that no job folder is known; the
    // program's own folder then serves, and the INI file is looked for there.
    if (MonDossierJob == QLatin1String("AUCUN"))
        MonDossierJob = ModFonction::AjouteBackslash(shell::ProgramFolder());
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    SectionIni = QStringLiteral("VOLYRA");
    // An unquoted path with blanks arrives as several arguments: "C:\Mes" and "Bases\Expo.mdb"
    // become one path again.
    QString argument = SansGuillemets(arguments.join(QLatin1Char(' ')));
    if (argument.isEmpty()) {
        LblNomBase->setText(APIINI::GetINIString(QStringLiteral("Fichier"), QString()));
    } else {
        LblNomBase->setText(argument);
        CmdOk_Click();
    }
    // Set once per load, from the command line or INI path; both file dialogs start there even
    // after another database is chosen.
    dossierInitial_ = ModFonction::ExtraireChemin(LblNomBase->text());
    shell::Version v = shell::ProgramVersion();
    setWindowTitle(kCaption + QStringLiteral(" Version %1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    QString aValider = BaseDeRegistre::LitRegistre(
        HKEY_CURRENT_USER, CleRegistre, QStringLiteral("FichierAValider"), QStringLiteral("AUCUN"));
    if (aValider == QLatin1String("AUCUN")) return;
    LblNomBase->setText(aValider);
    CmdOk_Click();
    // Removed only after the test, so the database handed over is tested once and not at each
    // start. It comes after a command-line path and replaces it in the window.
    BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("FichierAValider"));
}

void Form1::CmdOk_Click() {
    const bool teste = probe_.CmdOk_Click(LblNomBase->text());
    Affiche();
    // A missing file adds its line to the last report and offers nothing.
    if (teste && probe_.Erreur()) Envoi();
}

void Form1::Envoi() {
    QString text;
    for (const QString& line : probe_.Report()) text += line + QStringLiteral("\r\n");
    if (QApplication::clipboard()) {
        QApplication::clipboard()->clear();
        // Filled before the question, whose text already says that the result is in the clipboard.
        QApplication::clipboard()->setText(text);
    }
    const QString question = QStringLiteral("Il existe des erreurs dans la base de donnée\r\nSi vous avez "
                                            "besoin d'aide envoyer moi un mail\r\n\r\n"
                                            "le résultat du test est dans le presse-papier de "
                                            "windows\r\nfaite simplement un coller dans le texte du "
                                            "message\r\n\r\nVoulez vous envoyer ce mail");
    if (ui::dialogs().MsgBox(question, ui::vbYesNo + ui::vbInformation, windowTitle()) == ui::vbYes)
        shell::OpenDocument(LienMail(AdresseAssistance()));
}

void Form1::LblNomBase_Click() {
    ui::FileRequest r;
    r.filter = QStringLiteral("Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*");
    r.defaultExt = QStringLiteral("*.MDB");
    r.title = QStringLiteral("Ouvre Base de Donnée");
    r.initDir = dossierInitial_;
    r.flags = 6144;
    QString chosen;
    // A cancelled dialog leaves the path and the last report as they are.
    if (!ui::dialogs().OpenFile(r, chosen)) return;
    LblNomBase->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
    CmdOk_Click();
}

void Form1::CmdSave_Click() {
    ui::FileRequest r;
    r.filter = QStringLiteral("Texte (*.TXT)|*.TXT|Tous fichiers (*.*)|*.*");
    r.defaultExt = QStringLiteral("TXT");
    r.title = QStringLiteral("Enregistre le résultat du test");
    r.fileName = QStringLiteral("BaseProbe.TXT");
    r.initDir = dossierInitial_;
    r.flags = ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST;
    QString target;
    if (!ui::dialogs().SaveFile(r, target)) return;
    // Written beside the target and put in its place only once whole: a full disk leaves the
    // old report as it was (flushed before commit(), which does not see a failed flush).
    QByteArray text;
    for (const QString& line : probe_.Report()) text += line.toUtf8() + '\n';
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush() || !f.commit()) {
        // The reason is read first, because cancelWriting() puts its own error text in place of
        // the real one.
        const QString raison = f.errorString();
        f.cancelWriting();
        ui::dialogs().MsgBox(QStringLiteral("Impossible d'écrire le fichier %1\n%2").arg(target, raison),
                             ui::vbExclamation, windowTitle());
    }
}

} // namespace baseprobe
