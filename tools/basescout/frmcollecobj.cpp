/*
 * Searches a folder tree for programs, databases, logs or files of a typed pattern, and lets the
 * user copy the list, move files or purge old ones. CmdOk_Click locks the buttons and calls
 * ChercheFile, which runs the search on the interface thread; its callbacks fill the grid and keep
 * events flowing, so the cancel button can work. EnRecherche guards against a second start during
 * that time, and AnnulerSearch carries the request to stop. The grid serves the copy, the move and
 * the double click, while the purge works from Lignes, which holds the same finds with their real
 * dates.
 */
#include "tools/basescout/frmcollecobj.h"

#include "core/common/fonction.h"
#include "core/common/shelldoc.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace basescout {

namespace {

QString DateGenerale(const QDateTime& d) {
    // A date that the search couldn't supply gives an empty cell.
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

// Any answer other than vbYes counts as no, so a question that is merely dismissed changes
// nothing.
bool Oui(const QString& texte, int icone = ui::vbQuestion) {
    return ui::dialogs().MsgBox(texte, ui::vbYesNo | icone, QString()) == ui::vbYes;
}

} // namespace

FrmCollecObj::FrmCollecObj(std::function<QString()> destination, QWidget* parent)
    : QWidget(parent, Qt::Window), destination_(std::move(destination)) {
    Dessine();
    // Proposes the current year minus two as the purge limit: in 2024 the field shows 2022. It
    // replaces the 1900 set by Dessine, which must therefore run first.
    TxtAnnee->setText(QString::number(QDate::currentDate().year() - 2));
}

FrmCollecObj::~FrmCollecObj() = default;

void FrmCollecObj::Dessine() {
    ui::Forme f(this);
    f.Fenetre("frmCollecObj", QStringLiteral("Cherche Objet"), 9945, 7185);
    Dir1 = f.Ajoute<QLineEdit>("Dir1", 120, 120, 4500, 315);
    Dir1->setText(QDir::homePath());
    auto* parcourir = f.Ajoute<QPushButton>("CmdDir", 4700, 120, 400, 315, QStringLiteral("..."));
    CmbType = f.Ajoute<QComboBox>("CmbType", 5300, 120, 2200, 315);
    // The positions are the type codes used throughout: 0 for programs up to 4 for a typed
    // pattern. A new entry in the middle would shift the tests in CmdOk_Click, ChercheFile and
    // Grid1_DblClick.
    CmbType->addItems({"Programme", "Base de donnée", "Fichiers Log", "Fichier Mails/Log", "Autres"});
    TxtAutre = f.Ajoute<QLineEdit>("TxtAutre", 7600, 120, 2200, 315);
    TxtAutre->hide();
    CmdOk = f.Ajoute<QPushButton>("CmdOk", 120, 600, 2000, 375, QStringLiteral("Lance recherche"));
    CmdCancel = f.Ajoute<QPushButton>("CmdCancel", 2200, 600, 2000, 375, QStringLiteral("Arreter recherche"));
    CmdMove =
        f.Ajoute<QPushButton>("CmdMove", 4300, 600, 2600, 375, QStringLiteral("Déplace dans dossier Volyra"));
    CmdCopie = f.Ajoute<QPushButton>("CmdCopie", 7000, 600, 1500, 375, QStringLiteral("Copie liste"));
    FramePurge = f.Ajoute<QGroupBox>("FramePurge", 120, 1050, 5000, 700, QStringLiteral("Purge"));
    // A second form on the group box, so the positions below count from the frame and the widgets
    // hide with it.
    ui::Forme fp(FramePurge);
    fp.Ajoute<QLabel>("Label2", 120, 280, 700, 300, QStringLiteral("Avant :"));
    TxtAnnee = fp.Ajoute<QLineEdit>("TxtAnnee", 850, 250, 900, 315, QStringLiteral("1900"));
    CmdPurge =
        fp.Ajoute<QPushButton>("CmdPurge", 1900, 220, 2900, 375, QStringLiteral("Purge vieux fichiers"));
    Label1 = f.Ajoute<QLabel>("Label1", 5300, 1050, 4500, 700);
    Label1->setWordWrap(true);
    Grid1 = f.Ajoute<ui::GrilleFlex>("Grid1", 0, 1850, 9945, 5335);
    Grid1->SetSelectionMode(ui::flexSelectionByRow);
    for (QWidget* w :
         {static_cast<QWidget*>(CmdCancel), static_cast<QWidget*>(CmdCopie), static_cast<QWidget*>(CmdMove),
          static_cast<QWidget*>(Grid1), static_cast<QWidget*>(FramePurge)})
        w->hide();
    connect(parcourir, &QPushButton::clicked, this, [this] {
        const QString d = ModSearchDir::ChoixDossier(this, Dir1->text(), QStringLiteral("Cherche Objet"));
        if (!d.isEmpty()) Dir1->setText(d);
    });
    // activated is sent for a choice by the user, not for setCurrentIndex. That is why Active has
    // to hide the field and the frame itself.
    connect(CmbType, &QComboBox::activated, this, [this](int i) {
        TxtAutre->setVisible(i == 4);
        if (i == 4) {
            TxtAutre->setFocus();
            TxtAutre->selectAll();
        }
        // The purge applies to the finds of the last search, so it goes away as soon as another
        // type is picked.
        FramePurge->hide();
    });
    connect(CmdOk, &QPushButton::clicked, this, &FrmCollecObj::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmCollecObj::CmdCancel_Click);
    connect(CmdCopie, &QPushButton::clicked, this, &FrmCollecObj::CmdCopie_Click);
    connect(CmdMove, &QPushButton::clicked, this, &FrmCollecObj::CmdMove_Click);
    connect(CmdPurge, &QPushButton::clicked, this, &FrmCollecObj::CmdPurge_Click);
    connect(Grid1, &ui::GrilleFlex::DblClick, this, &FrmCollecObj::Grid1_DblClick);
}

bool FrmCollecObj::event(QEvent* e) {
    // A search lets events through, so the window can be activated in the middle of one. Without
    // the guard, Active would reset the type that the search is using.
    if (e->type() == QEvent::WindowActivate && !EnRecherche) Active();
    return QWidget::event(e);
}

void FrmCollecObj::Active() {
    CmbType->setCurrentIndex(0);
    TxtAutre->hide();
    FramePurge->hide();
    const QString d = destination_ ? destination_() : QString();
    // If the function gives no existing folder, the destination already known is kept.
    if (ModFonction::DossierExiste(d)) DossierDest = ModFonction::AjouteBackslash(d);
}

void FrmCollecObj::CmdOk_Click() {
    // One search at a time: the buttons that start or change one wait for its end.
    if (EnRecherche) return;
    const int type = CmbType->currentIndex();
    EnRecherche = true;
    for (QWidget* w : {static_cast<QWidget*>(CmdOk), static_cast<QWidget*>(CmdMove),
                       static_cast<QWidget*>(CmdPurge), static_cast<QWidget*>(CmbType)})
        w->setEnabled(false);
    CmdCancel->show();
    // Returns only when the search has ended or been cancelled, so all that follows is the
    // clean-up. Type 4 takes the user's own pattern, the others a fixed one.
    ChercheFile(ModFonction::AjouteBackslash(Dir1->text()),
                type == 4 ? TxtAutre->text() : ModBaseScout::MotifType(type));
    // Programs are never offered for moving, and without a destination there is nowhere to move
    // to. The purge is for the two log and mail types.
    CmdMove->setVisible(type != 0 && !DossierDest.isEmpty());
    FramePurge->setVisible(type == 2 || type == 3);
    CmdCancel->hide();
    for (QWidget* w : {static_cast<QWidget*>(CmdOk), static_cast<QWidget*>(CmdMove),
                       static_cast<QWidget*>(CmdPurge), static_cast<QWidget*>(CmbType)})
        w->setEnabled(true);
    EnRecherche = false;
}

void FrmCollecObj::ChercheFile(const QString& sDir, const QString& motif) {
    Grid1->Clear();
    Grid1->SetFixedRows(0);
    Grid1->SetRows(1);
    Grid1->SetCols(6);
    const QStringList titres{"Chemin", "Nom", "Version", "Date Création", "Date D.Acces", "Date Modif"};
    // A width of 5 leaves the access date practically out of sight, though it stays in the grid as
    // column 4.
    const int largeurs[6] = {3000, 1000, 1800, 1800, 5, 1800};
    for (int c = 0; c < 6; ++c) {
        Grid1->SetTextMatrix(0, c, titres[c]);
        Grid1->SetColWidth(c, largeurs[c]);
    }
    Grid1->SetColAlignment(1, ui::flexAlignLeftCenter);
    Lignes.clear();
    NbrFichiers = 0;
    // Without this reset, an earlier cancel would stop the new search at its first check.
    AnnulerSearch = false;
    Label1->setText(QStringLiteral("Cherche \r\n") + sDir.toUpper() + QStringLiteral("..."));
    ModBaseScout::Recherche r;
    const int type = CmbType->currentIndex();
    // For all types but programs, the destination folder is passed on as the one to exclude, since
    // files there need no move.
    if (type != 0) r.Exclu = DossierDest;
    r.Executables = type == 0;
    r.Refuse = [](const QString& d) {
        ui::dialogs().MsgBox(QStringLiteral("Pas de recherche dans le dossier\r\n") + d, ui::vbOKOnly,
                             QString());
    };
    // Called for each folder entered. Processing events here repaints the label and lets a click
    // on the cancel button arrive, even when no file matches.
    r.Entre = [this](const QString& d) {
        ListeDossiers += d + QStringLiteral("\r\n");
        Label1->setText(QStringLiteral("Cherche \r\n") + d + QStringLiteral("..."));
        QCoreApplication::processEvents();
    };
    r.Fichier = [this](const ModBaseScout::Trouve& t) {
        // Lignes and the grid grow together. The purge needs the dates as values, not as the local
        // text shown in the cells.
        Lignes.push_back(t);
        ++NbrFichiers;
        Grid1->AddItem(QStringList{t.Chemin, t.Nom, t.Version, DateGenerale(t.Creation),
                                   DateGenerale(t.Acces), DateGenerale(t.Modif)}
                           .join(QLatin1Char('\t')));
        QCoreApplication::processEvents();
    };
    r.Annule = [this] { return AnnulerSearch; };
    const qint64 total = ModBaseScout::FindFile(sDir, motif, r);
    // The header is fixed only when there are finds, and the grid appears only then.
    if (total > 0) {
        Grid1->SetFixedRows(1);
        Grid1->show();
    }
    Label1->setText(QString::number(NbrFichiers) + QStringLiteral(" fichiers trouvés"));
    CmdCopie->setVisible(Grid1->Rows() > 1);
}

void FrmCollecObj::CmdCancel_Click() {
    // The click is handled inside the search's own event processing, so the search stands still
    // until the question is answered and goes on after a no.
    if (Oui(QStringLiteral("Etes vous sûr de vouloir arreter la recherche"))) AnnulerSearch = true;
}

void FrmCollecObj::CmdCopie_Click() {
    QString texte;
    // Skips the header. Each find gives one line with folder, tab and name; versions and dates are
    // left out.
    for (int r = 1; r < Grid1->Rows(); ++r)
        texte +=
            Grid1->TextMatrix(r, 0) + QLatin1Char('\t') + Grid1->TextMatrix(r, 1) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(texte);
    ui::dialogs().MsgBox(QStringLiteral("Menu Edition/Coller pour avoir la liste dans le Bloc Note"),
                         ui::vbOKOnly, QString());
}

void FrmCollecObj::CmdMove_Click() {
    if (EnRecherche || DossierDest.isEmpty()) return;
    if (!Oui(
            QStringLiteral("Etes vous sur de vouloir déplacer les bases sélectionnnées dans le dossier\r\n") +
            DossierDest))
        return;
    // A selection can be drawn upwards, so Row may be greater than RowSel: 7 and 4 give rows 4 to
    // 7. The loop then starts at 1 at the lowest, to spare the header.
    const int de = std::min(Grid1->Row(), Grid1->RowSel()), a = std::max(Grid1->Row(), Grid1->RowSel());
    QStringList refus;
    for (int r = std::max(de, 1); r <= a && r < Grid1->Rows(); ++r) {
        const QString dossier = ModFonction::AjouteBackslash(Grid1->TextMatrix(r, 0));
        // A file already in the destination is its own target. Without this test it would count as
        // a duplicate, and the questions below could lead to its deletion.
        if (dossier.compare(DossierDest, Qt::CaseInsensitive) == 0) continue;
        const QString nom = Grid1->TextMatrix(r, 1);
        const QString cible = DossierDest + nom, source = dossier + nom;
        if (QFileInfo::exists(cible)) {
            // Refusing the replacement leads to an offer to delete the source instead, which takes
            // two more confirmations. Whatever the answers, this row isn't moved.
            if (!Oui(QStringLiteral("Voulez vous remplacer le fichier destination\r\n") + cible)) {
                const QString question =
                    QStringLiteral("Voulez vous supprimer le fichier source\r\n") + source;
                if (Oui(question, ui::vbExclamation) &&
                    Oui(QStringLiteral("ETES VOUS SUR\r\n") + question, ui::vbExclamation)) {
                    const QString reste = ModBaseScout::SupprimeSource(source);
                    if (!reste.isEmpty()) refus << reste;
                }
                continue;
            }
        }
        // One file per call, because each row can come from another folder. The callback agrees to
        // every replacement since the user was already asked above.
        const ModBaseScout::Deplacement d = ModBaseScout::DeplaceFichiers(
            dossier, DossierDest, {nom}, QString(), [](const QString&) { return true; });
        refus << d.Refus;
        // The row now points to the new place, so a double click finds the file and a second move
        // skips it. Row numbers don't change, which keeps the loop valid.
        if (!d.Deplaces.isEmpty()) Grid1->SetTextMatrix(r, 0, QDir::cleanPath(DossierDest));
    }
    if (!refus.isEmpty())
        ui::dialogs().MsgBox(refus.join(QStringLiteral("\r\n")), ui::vbExclamation, "CmdMove_Click");
}

void FrmCollecObj::CmdPurge_Click() {
    if (EnRecherche) return;
    bool ok = false;
    const int annee = TxtAnnee->text().trimmed().toInt(&ok);
    // An empty or non-numeric text makes ok false. Both bounds are accepted: 1601 and 9999 pass,
    // 1600 stops here.
    if (!ok || annee < 1601 || annee > 9999) {
        ui::dialogs().MsgBox(QStringLiteral("Année incorrecte : ") + TxtAnnee->text(), ui::vbExclamation,
                             "CmdPurge_Click");
        return;
    }
    const QStringList fichiers = ModBaseScout::APurger(Lignes, annee);
    if (fichiers.isEmpty()) {
        ui::dialogs().MsgBox(QStringLiteral("Aucun fichier Log ou Mail créé avant ") + TxtAnnee->text(),
                             ui::vbOKOnly, QString());
        return;
    }
    // The list first: only the files named there go.
    if (!Oui(QStringLiteral("Voulez vous supprimer les fichiers créer avant ") + TxtAnnee->text() +
             QStringLiteral(" ?\r\n\r\n") + fichiers.join(QStringLiteral("\r\n"))))
        return;
    // Supprime returns the files that are still there. With 5 listed and 2 returned, the first
    // message says 3 deleted and the second names the other 2; either is skipped when it has
    // nothing to say.
    const QStringList restent = ModBaseScout::Supprime(fichiers);
    const qsizetype supprimes = fichiers.size() - restent.size();
    if (supprimes > 0)
        ui::dialogs().MsgBox(QString::number(supprimes) + QStringLiteral(" fichiers supprimés"), ui::vbOKOnly,
                             QString());
    if (!restent.isEmpty())
        ui::dialogs().MsgBox(QStringLiteral("Fichiers non supprimés :\r\n") +
                                 restent.join(QStringLiteral("\r\n")),
                             ui::vbExclamation, "CmdPurge_Click");
    // Lignes and the grid still hold the deleted files, so the search runs again with the type now
    // selected.
    CmdOk_Click();
}

void FrmCollecObj::Grid1_DblClick() {
    const int r = Grid1->Row();
    if (r < 1 || r >= Grid1->Rows()) return;
    const QString fichier = ModFonction::AjouteBackslash(Grid1->TextMatrix(r, 0)) + Grid1->TextMatrix(r, 1);
    // The action follows the type shown in the list at this moment: programs are started, logs and
    // mails are opened as documents, databases and typed patterns do nothing.
    switch (CmbType->currentIndex()) {
    case 0:
        shell::StartProgram(fichier, {});
        break;
    case 2:
    case 3:
        ModShellDoc::OuvreDocument(fichier);
        break;
    default:
        break;
    }
}

void FrmCollecObj::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // The grid takes all the space below its top; the height is held at 0 when the window is
    // shorter than that.
    Grid1->setGeometry(0, Grid1->y(), width(), std::max(0, height() - Grid1->y()));
}

} // namespace basescout
