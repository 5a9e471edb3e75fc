#pragma once
// The main window VOLYRA, as far as the core services need it: title block, button pages,
// status bar, the File menu with its recent databases, and the two states with and without an
// open show database.
#include "etat.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QWidget;

class VOLYRA : public QMainWindow, public ModVOLYRA::FenetrePrincipale {
    Q_OBJECT
public:
    explicit VOLYRA(QWidget* parent = nullptr);
    ~VOLYRA() override;

    // Chooses and opens the show database, then shows the matching state.
    void Form_Load(const QStringList& arguments);
    void EtatAvecFichier();
    void EtatSansFichier();

    // FenetrePrincipale
    void AfficheTitreBloc(const QString& texte) override;
    void AfficheStatut(const QString& texte) override;
    void AfficheSeparateurFichiers() override;
    void AjouteMenuFichier(const QString& chemin) override;
    void CocheSecurite(bool coche) override;
    bool SecuriteCochee() const override;
    int PageBoutons() const override;

    QString TexteTitre() const;
    QString TexteStatut() const;
    QStringList MenusFichiers() const;
    bool FermerActif() const;

    void MnuFicOuvre_Click();
    void MnuFicFermer_Click();
    void MnuFiles_Click(const QString& chemin);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Etat(bool ouverte);

    QWidget* FrameMenu = nullptr;
    QLabel* LblTitre = nullptr;
    QTabWidget* OngMnu = nullptr;
    QLabel* Panel1 = nullptr;
    QMenu* MnuFic = nullptr;
    QAction* MnuFicOuvre = nullptr;
    QAction* MnuFicFermer = nullptr;
    QAction* MnuFicInit = nullptr;
    QAction* MnuFicSec = nullptr;
    QAction* MnuFicQuitter = nullptr;
    QAction* SeparateurFichiers = nullptr;
    QList<QAction*> MnuFiles;
};
