#pragma once
// Voly_Mem "Mémo Eleveur Inscrit": the memo of a registered breeder's registration.
#include "app/breeders/memo.h"
#include "core/app/fenetre.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class Voly_Mem : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
    Q_OBJECT
public:
    explicit Voly_Mem(QWidget* parent = nullptr);
    ~Voly_Mem() override;
    // The registered breeders, read again at each opening (not while a memo is open).
    void Charge() override;

    // Opened from the registration window: a saved memo closes the window.
    bool LoadViaInscription = false;

    QComboBox* CmbEle = nullptr;
    QGroupBox* FrameMemo = nullptr;
    QPlainTextEdit* TxtMemo = nullptr;
    QPushButton *CmdOK = nullptr, *CmdAnn = nullptr, *CmdFermer = nullptr, *CmdQuit = nullptr;

    void CmbEle_Click();
    void CmdOK_Click();
    void CmdAnn_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int code_ = 0;
    VolyraBreeders::MemoInscrit lu_; // the memo shown, as read
    QString nom_;                    // its breeder
};
