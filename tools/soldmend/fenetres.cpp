#include "tools/soldmend/fenetres.h"

#include "core/common/apiini.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

namespace soldmend {

namespace {
const QString Titre = QStringLiteral("SoldMend");
const QString CRLF = QStringLiteral("\r\n");

template <class W> W* nomme(W* w, const char* nom) {
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

void Message(const QString& texte) {
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, Titre);
}

// A failure of the database, in a box of its own: the program goes on.
void Echec(const QString& action) {
    const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
    ui::dialogs().MsgBox(action + CRLF + QStringLiteral("Erreur N° ") + QString::number(e.Number) + CRLF +
                             e.Description,
                         ui::vbOKOnly + ui::vbExclamation, Titre);
}

// A grid as the windows fill it: one fixed header row, then the rows as given.
void Remplit(QTableWidget* grille, const QStringList& entetes, const std::vector<int>& largeurs,
             const std::vector<QStringList>& lignes, int hauteurEntete) {
    grille->clear();
    grille->setColumnCount(static_cast<int>(entetes.size()));
    grille->setHorizontalHeaderLabels(entetes);
    grille->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r)
        for (int c = 0; c < lignes[r].size(); ++c) grille->setItem(r, c, new QTableWidgetItem(lignes[r][c]));
    for (int c = 0; c < static_cast<int>(largeurs.size()); ++c)
        if (largeurs[c] > 0) grille->setColumnWidth(c, std::max(1, ui::Pixels(largeurs[c])));
    if (hauteurEntete > 0) grille->horizontalHeader()->setFixedHeight(ui::Pixels(hauteurEntete));
}

QTableWidget* NouvelleGrille(QWidget* parent, const char* nom) {
    auto* g = nomme(new QTableWidget(parent), nom);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}
} // namespace

// ---- Main ---------------------------------------------------------------------------------------

Main::Main(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Correction Vendu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::Pixels(4800), ui::Pixels(3000));
    Label1 = nomme(new QLabel(QStringLiteral("N° de cage"), this), "Label1");
    Label1->setGeometry(ui::Pixels(240), ui::Pixels(240), ui::Pixels(1200), ui::Pixels(300));
    TxtCage = nomme(new QLineEdit(this), "TxtCage");
    TxtCage->setGeometry(ui::Pixels(1500), ui::Pixels(200), ui::Pixels(1200), ui::Pixels(345));
    TxtCage->installEventFilter(this);
    CmdErreur = nomme(new QPushButton(QStringLiteral("Liste Erreurs"), this), "CmdErreur");
    CmdErreur->setGeometry(ui::Pixels(3120), ui::Pixels(120), ui::Pixels(1500), ui::Pixels(450));
    CmdAcheteur = nomme(new QPushButton(QStringLiteral("Notion Acheteur"), this), "CmdAcheteur");
    CmdAcheteur->setGeometry(ui::Pixels(3120), ui::Pixels(660), ui::Pixels(1500), ui::Pixels(450));
    CmdClose = nomme(new QPushButton(QStringLiteral("&Quitter"), this), "CmdClose");
    CmdClose->setGeometry(ui::Pixels(3120), ui::Pixels(2400), ui::Pixels(1500), ui::Pixels(450));
    Frame1 = nomme(new QGroupBox(QStringLiteral("Cage Vendue"), this), "Frame1");
    Frame1->setGeometry(ui::Pixels(240), ui::Pixels(720), ui::Pixels(2700), ui::Pixels(2100));
    OptVente[0] = nomme(new QRadioButton(QStringLiteral("Non"), Frame1), "OptVente_0");
    OptVente[0]->setGeometry(ui::Pixels(240), ui::Pixels(300), ui::Pixels(1000), ui::Pixels(300));
    OptVente[1] = nomme(new QRadioButton(QStringLiteral("Oui"), Frame1), "OptVente_1");
    OptVente[1]->setGeometry(ui::Pixels(1400), ui::Pixels(300), ui::Pixels(1000), ui::Pixels(300));
    CmdOk = nomme(new QPushButton(QStringLiteral("Ok"), Frame1), "CmdOk");
    CmdOk->setGeometry(ui::Pixels(240), ui::Pixels(1200), ui::Pixels(1000), ui::Pixels(450));
    CmdRetour = nomme(new QPushButton(QStringLiteral("Fermer"), Frame1), "CmdRetour");
    CmdRetour->setGeometry(ui::Pixels(1400), ui::Pixels(1200), ui::Pixels(1000), ui::Pixels(450));
    Frame1->hide();

    connect(TxtCage, &QLineEdit::returnPressed, this, &Main::TxtCage_DblClick);
    for (QRadioButton* o : OptVente) connect(o, &QRadioButton::clicked, this, &Main::OptVente_Click);
    connect(CmdOk, &QPushButton::clicked, this, &Main::CmdOk_Click);
    connect(CmdRetour, &QPushButton::clicked, this, &Main::CmdRetour_Click);
    connect(CmdAcheteur, &QPushButton::clicked, this, &Main::CmdAcheteur_Click);
    connect(CmdErreur, &QPushButton::clicked, this, &Main::CmdErreur_Click);
    connect(CmdClose, &QPushButton::clicked, this, &Main::CmdClose_Click);
}

bool Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TxtCage) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            TxtCage_DblClick();
            return true;
        }
        if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, TxtCage, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void Main::keyPressEvent(QKeyEvent* event) {
    if (!Frame1->isHidden()) {
        if (event->key() == Qt::Key_Escape) {
            CmdRetour_Click();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            CmdOk_Click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool Main::Form_Load() {
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    SectionIni = QStringLiteral("VOLYRA");
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    if (NomBase.trimmed().isEmpty()) {
        ui::dialogs().MsgBox(QStringLiteral("Aucune base de donnée n'est indiquée : la clé « Fichier » de ") +
                                 FichierIni + QStringLiteral(" est vide ou absente."),
                             ui::vbOKOnly + ui::vbCritical, Titre);
        return false;
    }
    try {
        S.Ouvre(NomBase);
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ui::dialogs().MsgBox(QStringLiteral("Impossible d'ouvrir la base de donnée ") + NomBase + CRLF +
                                 QStringLiteral("Erreur N° ") + QString::number(e.Number) + CRLF +
                                 e.Description,
                             ui::vbOKOnly + ui::vbCritical, Titre);
        return false;
    }
    return DemandeMotPasse();
}

bool Main::DemandeMotPasse() {
    MotPasse = ModSoldMend::MotPasseEnVigueur();
    while (!MotPasse.isEmpty()) {
        QString saisie;
        if (!ui::dialogs().PasswordBox(QStringLiteral("Votre Mot de passe"),
                                       QStringLiteral("Correction Vente"), saisie))
            return false;
        if (ModSoldMend::VerifieMotPasse(saisie, MotPasse)) return true;
    }
    return true;
}

void Main::TxtCage_DblClick() {
    if (!TxtCage->isEnabled()) return;
    ModSoldMend::Recherche r = ModSoldMend::Recherche::NonTrouvee;
    try {
        r = S.ChercheCage(TxtCage->text());
    } catch (...) {
        Echec(QStringLiteral("Recherche de la cage impossible"));
        return;
    }
    if (r == ModSoldMend::Recherche::PasUnNombre) {
        Message(QStringLiteral("Le numéro de cage doit être un nombre entier"));
        return;
    }
    if (r == ModSoldMend::Recherche::NonTrouvee) {
        Message(QStringLiteral("Cage non trouvé"));
        return;
    }
    OptVente[S.Vendu() ? 1 : 0]->setChecked(true);
    TxtCage->setEnabled(false);
    Frame1->show();
    Modifie = false;
    CmdRetour->setFocus();
}

void Main::OptVente_Click() {
    Modifie = true;
}

void Main::CmdOk_Click() {
    if (Modifie) {
        try {
            S.EcritVendu(OptVente[1]->isChecked());
        } catch (...) {
            Echec(QStringLiteral("La cage n'a pas été modifiée"));
            return;
        }
    }
    CmdRetour_Click();
}

void Main::CmdRetour_Click() {
    TxtCage->setEnabled(true);
    Frame1->hide();
    TxtCage->setFocus();
}

void Main::CmdAcheteur_Click() {
    if (ui::dialogs().MsgBox(QStringLiteral("Voulez vous mettre à jour la notion Acheteur"),
                             ui::vbYesNo + ui::vbQuestion, Titre) != ui::vbYes)
        return;
    try {
        ui::Sablier sablier;
        S.MetAJourAcheteurs();
    } catch (...) {
        Echec(QStringLiteral("La mise à jour n'a pas été faite"));
        return;
    }
    Message(QStringLiteral("Fin mise à jour"));
}

void Main::CmdErreur_Click() {
    Liste liste(S, this);
    if (!liste.Form_Load()) return;
    liste.exec();
}

void Main::CmdClose_Click() {
    close();
    QApplication::quit();
}

// ---- Liste --------------------------------------------------------------------------------------

Liste::Liste(ModSoldMend::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("Liste"));
    setWindowTitle(QStringLiteral("Liste"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(ui::Pixels(6600), ui::Pixels(4200));
    Grid1 = NouvelleGrille(this, "Grid1");
    Grid1->setGeometry(rect());
    connect(Grid1, &QTableWidget::cellDoubleClicked, this, [this] { Grid1_DblClick(); });
}

bool Liste::Form_Load() {
    try {
        Lignes = ModSoldMend::ListeErreurs(s_);
    } catch (...) {
        Echec(QStringLiteral("La liste ne peut pas être lue"));
        return false;
    }
    if (Lignes.empty()) {
        Message(QStringLiteral("Liste vide"));
        Grid1->hide();
        return false;
    }
    ui::Sablier sablier;
    std::vector<QStringList> lignes;
    for (const ModSoldMend::CreditErrone& c : Lignes)
        lignes.push_back({QString::number(c.CodeEle), c.Nom,
                          ModFonction::CStr(QVariant::fromValue(c.SommeDePrV)), ModFonction::CStr(c.CuV),
                          c.CdV, ModFonction::CStr(c.CuVDev)});
    Remplit(Grid1,
            {QString(), QStringLiteral("Eleveur"), QStringLiteral("Cumul Vente"),
             QStringLiteral("Solde Vente"), QStringLiteral("Devise"), QStringLiteral("Valeur\nDevise")},
            {5, 2000, 1000, 1000, 700, 0}, lignes, 500);
    return true;
}

void Liste::Grid1_DblClick() {
    const int r = Grid1->currentRow();
    if (r < 0 || !Grid1->item(r, 0)) return;
    Liste2 detail(s_, Grid1->item(r, 0)->text().toInt(), Grid1->item(r, 1)->text(), this);
    detail.Form_Load();
    detail.exec();
}

// ---- Liste2 -------------------------------------------------------------------------------------

Liste2::Liste2(ModSoldMend::Session& s, int codeEle, const QString& nom, QWidget* parent)
    : QDialog(parent), CodeEle(codeEle), s_(s) {
    setObjectName(QStringLiteral("Liste2"));
    setWindowTitle(nom);
    resize(ui::Pixels(10500), ui::Pixels(5400));
    Label1 = nomme(new QLabel(QStringLiteral("Montant Cumul Vente pour Eleveur"), this), "Label1");
    Label1->setGeometry(ui::Pixels(120), ui::Pixels(150), ui::Pixels(2800), ui::Pixels(300));
    TxtCuv = nomme(new QLineEdit(this), "TxtCuv");
    TxtCuv->setGeometry(ui::Pixels(3000), ui::Pixels(120), ui::Pixels(1400), ui::Pixels(345));
    CmdOk = nomme(new QPushButton(QStringLiteral("Valider Montant"), this), "CmdOk");
    CmdOk->setGeometry(ui::Pixels(4560), ui::Pixels(90), ui::Pixels(1800), ui::Pixels(405));
    CmdOk->setStyleSheet(QStringLiteral("background-color: #ffc0c0;"));
    LblVente = nomme(new QLabel(QStringLiteral("Liste des Cages"), this), "LblVente");
    LblVente->setFrameStyle(QFrame::Box | QFrame::Plain);
    LblVente->setAlignment(Qt::AlignCenter);
    Grid1 = NouvelleGrille(this, "Grid1");
    LblHisto = nomme(new QLabel(QStringLiteral("Historique des Ventes"), this), "LblHisto");
    LblHisto->setFrameStyle(QFrame::Box | QFrame::Plain);
    LblHisto->setAlignment(Qt::AlignCenter);
    Grid2 = NouvelleGrille(this, "Grid2");
    connect(CmdOk, &QPushButton::clicked, this, &Liste2::CmdOk_Click);
}

void Liste2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int haut = ui::Pixels(600);
    const int moitie = width() / 2;
    LblVente->setGeometry(0, haut, moitie - 2, ui::Pixels(300));
    LblHisto->setGeometry(moitie + 2, haut, width() - moitie - 2, ui::Pixels(300));
    const int grilles = haut + ui::Pixels(330);
    Grid1->setGeometry(0, grilles, moitie - 2, std::max(0, height() - grilles));
    Grid2->setGeometry(moitie + 2, grilles, width() - moitie - 2, std::max(0, height() - grilles));
}

void Liste2::Form_Load() {
    try {
        Detail = ModSoldMend::LitDetail(s_, CodeEle);
    } catch (...) {
        Echec(QStringLiteral("Les ventes de cet éleveur ne peuvent pas être lues"));
        CmdOk->hide();
        return;
    }
    CmdOk->setVisible(Detail.inscrit);
    TxtCuv->setText(Detail.TexteCuV);
    if (Detail.cages.empty()) {
        Message(QStringLiteral("Liste vide"));
        return;
    }
    ui::Sablier sablier;
    std::vector<QStringList> cages, ventes;
    for (const ModSoldMend::CageDetail& c : Detail.cages)
        cages.push_back({ModFonction::CStr(c.NCage), ModFonction::CStr(QVariant::fromValue(c.Montant)),
                         ModFonction::CStr(c.NbrVente),
                         c.Vendu ? QStringLiteral("Oui") : QStringLiteral("Non"), c.Lot});
    for (const ModSoldMend::VenteDetail& v : Detail.ventes)
        ventes.push_back(
            {ModFonction::CStr(v.NCage), ModFonction::CStr(v.Date), v.TypeVente, ModFonction::CStr(v.Pve)});
    LblVente->setText(LblVente->text() + QLatin1Char(' ') +
                      ModFonction::CStr(QVariant::fromValue(Detail.CumulCages)));
    LblHisto->setText(LblHisto->text() + QLatin1Char(' ') +
                      ModFonction::CStr(QVariant::fromValue(Detail.CumulVentes)));
    Remplit(Grid1,
            {QStringLiteral("Cage"), QStringLiteral("Prix"), QStringLiteral("Nbr\nVente"),
             QStringLiteral("Vendue"), QStringLiteral("Lot")},
            {500, 800, 600, 800, 1000}, cages, 600);
    Remplit(Grid2,
            {QStringLiteral("Cage"), QStringLiteral("Date"), QStringLiteral("Type Vente"),
             QStringLiteral("Prix")},
            {500, 2000, 500, 800}, ventes, 0);
}

void Liste2::CmdOk_Click() {
    ModSoldMend::Ecriture e = ModSoldMend::Ecriture::Inchangee;
    try {
        e = ModSoldMend::EcritCredit(s_, CodeEle, Detail, TxtCuv->text());
    } catch (...) {
        Echec(QStringLiteral("Le montant n'a pas été enregistré"));
        return;
    }
    switch (e) {
    case ModSoldMend::Ecriture::PasUnNombre:
        Message(QStringLiteral("Le montant saisi n'est pas un nombre"));
        return;
    case ModSoldMend::Ecriture::MontantInconnu:
        Message(QStringLiteral("Montant Inconnu"));
        return;
    case ModSoldMend::Ecriture::Inchangee:
    case ModSoldMend::Ecriture::Ecrite:
        break;
    }
    accept();
}

} // namespace soldmend
