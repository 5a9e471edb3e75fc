#pragma once
// The password dialog: a password page (typed password, remember box, change button) and a
// change page (new password and its confirmation), with two status bars. Its handlers prove
// the password by opening the base through the routines of ModKeyWarden.
#include "platform/dao/dao.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class frmKeyWarden : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyWarden(QWidget* parent = nullptr);
    ~frmKeyWarden() override;

    QFrame* Frame;
    QLabel* Label1;
    QLineEdit* TxtKeyWarden[3]; // current password, new one, confirmation
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* CmdChange;
    QCheckBox* ChkSave;
    QGroupBox* FrameNew;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* CmdChkOk;
    QPushButton* CmdchgCancel;
    QStatusBar* Stb2;
    QStatusBar* Stb1;
    QLabel* Stb2Panel1; // messages
    QLabel* Stb1Panel1; // file name of the base

    // True when the window's close box ended the dialog.
    bool FermeParCase() const { return fermeParCase_; }

    void OKButton_Click();
    void CancelButton_Click();
    void CmdChange_Click();
    void CmdchgCancel_Click();
    void CmdChkOk_Click();

    void reject() override; // the Escape key: the cancel button

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Refuse(const QString& message);

    dao::Database db_;
    bool fermeParCase_ = false;
};
