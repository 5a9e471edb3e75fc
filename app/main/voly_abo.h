#pragma once
// The about box Voly_Abo: the program, its version, and what support needs to know of the
// installation (system, free space, log, folders, registry key, versions of the open database).
// A click on a folder or log line opens it; every click copies the list.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QGroupBox;

namespace VolyraMain {

// The free space of the disk that holds `dossier`: "0,49 Go", "512,00 Mo"; "inconnu" when it
// cannot be read.
QString TexteEspaceLibre(const QString& dossier);
// The information list, lines 1 to 19 (17 to 19 only with a database open).
QStringList LignesAPropos();
// The folder or log that a line names; "" for a line that names none.
QString CheminDeLigne(const QString& ligne);

} // namespace VolyraMain

class Voly_Abo : public QDialog {
    Q_OBJECT
public:
    explicit Voly_Abo(QWidget* parent = nullptr);

    void List1_Click();
    void cmdSysInfo_Click();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* LblV = nullptr;
    QLabel* LblVVoly = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
