#pragma once
#include "platform/ui/barreetat.h"
// The window `Journal` ("Gestion EXCEL"): one button loads the balance journal into a new
// spreadsheet, the other closes the program.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace journal {

class Journal : public QWidget {
    Q_OBJECT
public:
    explicit Journal(QWidget* parent = nullptr);

    void Form_Load();
    void CmdExel_Click();
    void CmdFermer_Click();

    QPushButton* CmdExel;
    QPushButton* CmdFermer;
    QProgressBar* Gag;
    ui::BarreEtat* Stb;
    QLabel* StbPanel1;
    QLabel* StbPanel2;
};

} // namespace journal
