#pragma once
// frmMailEleveur "Parametrage mail éleveur": one e-mail with an optional attachment to every
// recipient of a list that the caller hands over, as one mail order for the mail program.
#include "app/breeders/mailmasse.h"
#include "platform/ui/barreetat.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

class frmMailEleveur : public QDialog {
    Q_OBJECT
public:
    // racine: "MAIL" (breeders) or "JMAI" (judges); an empty caption keeps the window's own.
    frmMailEleveur(const QString& racine, VolyraBreeders::Destinataires liste, QWidget* parent = nullptr);
    // Shows the window modal for that list.
    static void Ouvre(QWidget* parent, const QString& racine, VolyraBreeders::Destinataires liste,
                      const QString& legende);

    QString RacinePrm;
    int NbrMail = 0;

    QLineEdit *TxtExped = nullptr, *TxtFile = nullptr, *TxtSujet = nullptr;
    QPlainTextEdit* TxtMail = nullptr;
    QPushButton *CmdAdd = nullptr, *CmdOk = nullptr, *CmdAnn = nullptr;
    QScrollBar* HsTempo = nullptr;
    ui::BarreEtat* Stb1 = nullptr;

    void CmdAdd_Click();
    void CmdOk_Click();

private:
    VolyraBreeders::Destinataires liste_;
    // The settings as read, their texts as the boxes showed them.
    VolyraBreeders::ParametresMail lus_;
};
