#pragma once
// The backup window frmCopie: the source and the backup folder, the manual copy, the automatic
// copies on a timer, and the tray icon while minimised. The copy itself is copie.h's.
#include "platform/ui/barreetat.h"
#include "platform/ui/labelcliquable.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTimer;

namespace basesaver {

class FrmCopie : public QWidget {
    Q_OBJECT
public:
    FrmCopie();
    ~FrmCopie() override;

    // Reads the job folder, the INI key "Fichier" and the settings. False when the registry
    // names no job folder (the message is shown; the program then ends).
    bool Charge();

    QLabel* Label1 = nullptr;
    ui::LabelCliquable* LblNom = nullptr;
    QLabel* Label2 = nullptr;
    ui::LabelCliquable* LblChemin = nullptr;
    QLabel* LblName = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* ChkAuto = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptTime[6] = {};
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdQuit = nullptr;
    QProgressBar* Gag1 = nullptr;
    QProgressBar* Gag2 = nullptr;
    ui::BarreEtat* StB = nullptr;
    QLabel* Panneau[3] = {};
    QTimer* Timer1 = nullptr;
    QSystemTrayIcon* Icone = nullptr;
    QMenu* Mnu1 = nullptr;

    const QString CleRegistre = QStringLiteral("Software\\Volyra4");
    int Intervalle = 0;
    QDateTime ProchaineCopie;
    // The clock of the window and the password of the source (the tests put their own in place).
    std::function<QDateTime()> Maintenant;
    std::function<QString(const QString& chemin, bool force)> DemandeMotPasse;

    void CalculeProchaineCopie();
    void ChkAuto_Click();
    void OptTime_Click(int index);
    void CmdOK_Click();
    void Timer1_Timer();
    void LblChemin_Click();
    void LblNom_Click();
    void CopieBase();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Dessine();
    QString MotPasse(const QString& chemin, bool force);
};

} // namespace basesaver
