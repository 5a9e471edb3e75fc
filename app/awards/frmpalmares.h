#pragma once
// Palmares "Exportation Palmarès vers Word": the prize list typed into a new document of the
// prize-list template, with the category and race names as chosen. The rules are in palmares.h.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;

class Palmares : public QDialog {
    Q_OBJECT
public:
    explicit Palmares(QWidget* parent = nullptr);

    QGroupBox* SSFrame1 = nullptr;
    QCheckBox *ChkCat = nullptr, *ChkRace = nullptr;
    QPushButton *CmdChoix = nullptr, *CmdModif = nullptr, *CmdOk = nullptr, *CmdFermer = nullptr;
    QString FichierModele;
    // Where the finished document goes (the desktop by default; tests replace it).
    std::function<void(const QString&)> MontreDocument;

    void CmdChoix_Click();
    // The export; the document's path, empty when nothing was written.
    QString CmdOK_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
};
