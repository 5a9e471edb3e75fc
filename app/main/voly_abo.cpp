/*
 * Fills and runs the about dialog. LignesAPropos gathers the facts of the installation as plain
 * text lines, and the constructor shows them as they stood when the dialog was built. That text
 * also serves as data: the constructor cuts the two database versions out of the last lines, and
 * List1_Click passes the clicked line to CheminDeLigne to get a path out of it. A change to a
 * label or to the order of the lines must therefore be carried through to both readers.
 */
#include "app/main/voly_abo.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/systeme.h"
#include "core/app/tables.h"
#include "core/common/globals.h"
#include "core/common/shelldoc.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>

using namespace ModVOLYRA;

namespace VolyraMain {

// Counts in units of 1024 bytes and passes from Mo to Go at 1024 of them: 512 KiB free gives "0,50
// Mo", 512 MiB gives 524288 / 1024 / 1024, that is "0,50 Go".
QString TexteEspaceLibre(const QString& dossier) {
    const QStorageInfo disque(dossier);
    if (!disque.isValid() || !disque.isReady() || disque.bytesFree() < 0) return QStringLiteral("inconnu");
    const double ko = static_cast<double>(disque.bytesFree()) / 1024.0;
    // A fixed French locale gives the decimal comma whatever the language of the desktop.
    const QLocale fr(QLocale::French, QLocale::France);
    if (ko < 1024) return fr.toString(ko / 1024.0, 'f', 2) + QStringLiteral(" Mo");
    return fr.toString(ko / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" Go");
}

QStringList LignesAPropos() {
    QStringList l;
    l << QStringLiteral("====Version OS ======");
    const QString produit = shell::ProductName();
    if (!produit.isEmpty()) l << produit;
    BasVersionOS::TestVersionOS();
    const auto& v = BasVersionOS::InfoVersionOS;
    // Three zeros together stand for an unknown system; a single zero is printed like any other
    // number, as in 12.0.0.
    l << (v.Major == 0 && v.Minor == 0 && v.Build == 0
              ? QStringLiteral("Pas d'info")
              : QStringLiteral("Version : %1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Build));
    l << QStringLiteral("====Place disque======");
    const QString racine = QStorageInfo::root().rootPath();
    l << QStringLiteral("disponible sur ") + racine + QLatin1Char(' ') + TexteEspaceLibre(racine);
    // The job folder gets a line of its own when it lies on another volume than the root; on the
    // same volume it would repeat the figure above.
    const QStorageInfo job(MonDossierJob);
    if (job.isValid() && job.rootPath() != racine)
        l << QStringLiteral("disponible sur ") + job.rootPath() + QLatin1Char(' ') +
                 TexteEspaceLibre(MonDossierJob);
    l << QStringLiteral("Log=") + NomFichierLog;
    l << QStringLiteral("====Dossier==========");
    QString dossier = DossierPgm;
    // The size test keeps a lone "/", which would otherwise become an empty path.
    if (dossier.size() > 1 && dossier.endsWith(QLatin1Char('/'))) dossier.chop(1);
    l << QStringLiteral("Dossier = ") + dossier;
    l << QStringLiteral("MonDossierJob = ") + MonDossierJob;
    l << QStringLiteral("MonDossierVoly = ") + MonDossierVoly;
    l << QStringLiteral("MesDocumentsPerso = ") + MesDocumentsPerso;
    l << QStringLiteral("MesDocumentsPublic = ") + MesDocumentsPublic;
    l << QStringLiteral("Registre = ") + CleRegistre;
    l << QStringLiteral("======================");
    const shell::Version pv = shell::ProgramVersion();
    l << QStringLiteral("Version %1.%2.%3").arg(pv.Major).arg(pv.Minor).arg(pv.Revision);
    // These three lines must stay the last ones, in this order: the constructor finds the versions
    // by counting from the end.
    if (BaseOuverte && Db.isOpen()) {
        l << QStringLiteral("Base=") + Db.Name();
        l << QStringLiteral("Version BD=") + Db.GetProperty(QStringLiteral("Version")).toString();
        l << QStringLiteral("Version=") +
                 QString::number(
                     LitTables(QStringLiteral("MP"), QStringLiteral("VERSION"), 1, 0).toLongLong());
    }
    return l;
}

QString CheminDeLigne(const QString& ligne) {
    // The label is compared without regard to case, but the path is cut from the untouched line,
    // so its own capitals survive.
    if (ligne.left(4).toUpper() == QLatin1String("LOG=")) return ligne.mid(4);
    if (!ligne.contains(QLatin1String("Dossier")) && !ligne.contains(QLatin1String("Document"))) return {};
    // The first " = " ends the label, so one inside a folder name stays in the path. For "Dossier
    // = /opt/voly", i is 7 and the path starts at 10.
    const int i = ligne.indexOf(QLatin1String(" = "));
    return i < 0 ? ligne.mid(2) : ligne.mid(i + 3);
}

} // namespace VolyraMain

Voly_Abo::Voly_Abo(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("Voly_Abo", QStringLiteral("À propos de ") + TitreApplication(), 9570, 10485);
    // Closing deletes the dialog, so it must be created with new and its pointer dropped once it
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    lblTitle = f.Ajoute<QLabel>("lblTitle", 1200, 240, 7800, 600, TitreApplication());
    QFont grand = lblTitle->font();
    grand.setPointSize(24);
    lblTitle->setFont(grand);
    const shell::Version v = shell::ProgramVersion();
    lblVersion =
        f.Ajoute<QLabel>("lblVersion", 1200, 960, 7800, 480,
                         QStringLiteral("Version %1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    QFont moyen = lblVersion->font();
    moyen.setPointSize(18);
    lblVersion->setFont(moyen);
    f.Ajoute<QLabel>("Label2", 1200, 1680, 7800, 1200,
                     QStringLiteral("Gestion d'exposition avicole et de petits animaux.\n"
                                    "Ce programme est protégé par le droit d'auteur."))
        ->setWordWrap(true);
    cmdOK = f.Ajoute<QPushButton>("cmdOK", 3840, 4800, 1815, 420, QStringLiteral("OK"));
    cmdSysInfo =
        f.Ajoute<QPushButton>("cmdSysInfo", 3840, 5340, 1815, 420, QStringLiteral("&Infos système..."));
    cmdOK->setDefault(true);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 5880, 4560, 3495, 1215,
                                 QStringLiteral("Propriétés de la Base de Donnée"));
    ui::Forme fr(Frame1);
    fr.Ajoute<QLabel>("Label5", 120, 300, 1695, 255, QStringLiteral("Version : Access"));
    LblV = fr.Ajoute<QLabel>("LblV", 1920, 300, 1455, 255);
    fr.Ajoute<QLabel>("Label6", 120, 720, 1695, 255, QStringLiteral("Version : Volyra"));
    LblVVoly = fr.Ajoute<QLabel>("LblVVoly", 1920, 720, 1455, 255);
    LblV->setToolTip(QStringLiteral("Version Access de la base de donnée ouverte"));
    LblVVoly->setToolTip(QStringLiteral("Version Volyra de la base de donnée ouverte"));
    List1 = f.Ajoute<QListWidget>("List1", 120, 6000, 9255, 4350);
    const QStringList lignes = VolyraMain::LignesAPropos();
    List1->addItems(lignes);
    // The same test as in LignesAPropos. If the two differed, the lines read from the end below
    // would not be the version lines.
    const bool base = BaseOuverte && Db.isOpen();
    Frame1->setVisible(base);
    if (base) {
        // The last line but one is "Version BD=...": cutting the 11 characters of its label leaves
        // the bare version.
        LblV->setText(lignes[lignes.size() - 2].mid(QStringLiteral("Version BD=").size()));
        LblVVoly->setText(lignes.back().mid(QStringLiteral("Version=").size()));
    }
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
}

// The copy to the clipboard does not depend on the line: a title or version line opens nothing,
// yet the whole list is still copied.
void Voly_Abo::List1_Click() {
    if (QListWidgetItem* item = List1->currentItem()) {
        const QString chemin = VolyraMain::CheminDeLigne(item->text());
        if (!chemin.isEmpty()) ModShellDoc::OuvreDocument(chemin, QStringLiteral("open"));
    }
    QString tout;
    for (int i = 0; i < List1->count(); ++i) tout += List1->item(i)->text() + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(tout);
}

void Voly_Abo::cmdSysInfo_Click() {
    // The desktop's system information program, when there is one.
    for (const char* nom : {"gnome-system-monitor", "hardinfo", "ksysguard"}) {
        const QString p = shell::FindOnPath(QString::fromLatin1(nom));
        // A program that is found but does not start lets the loop try the next name; the message
        // comes after the last one has failed.
        if (!p.isEmpty() && shell::StartProgram(p, {})) return;
    }
    ModVOLYRA::Message(QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
}
