#pragma once
// The window `BaseBench` ("Outils Base de Donnée"): compaction of a database file and emptying
// of its tables, each after the choice of the file.
#include "platform/dao/dao.h"
#include "platform/ui/barreetat.h"
#include "tools/basebench/basebench1.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace basebench {

class BaseBench : public QWidget {
    Q_OBJECT
public:
    explicit BaseBench(QWidget* parent = nullptr);

    void CmdCompacter_Click();
    void CmdOk_Click();
    void CmdAnn_Click();
    void CmdClear_Click();
    void List1_Click(QListWidgetItem* item);
    void CmdFermer_Click();
    void CmdQuitter_Click();

    // The open dialog; true when a file was chosen.
    bool Ouvre();
    // Opens the chosen database into Db, through the password dialog after error 3031.
    bool OuvreBase(const QString& path);

    QLabel* Label1;
    QPushButton* CmdCompacter;
    QPushButton* CmdClear;
    QPushButton* CmdQuitter;
    QGroupBox* Frame1;
    QListWidget* List1;
    QPushButton* CmdFermer;
    QGroupBox* FrameVersion;
    QRadioButton* OptVer;
    QLabel* LblFormat;
    QPushButton* CmdOk;
    QPushButton* CmdAnn;
    ui::BarreEtat* Stb1;
    QLabel* Stb1Panel;

    dao::Database Db;
    QString Chemin; // the chosen file
    QString MotPasseBase;
    int VersionChoisie = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Etroit();
    void Boutons(bool enabled);
    void ChargeTables(bool comptesSeuls);
    QString Description(qint64 avant) const;
    BaseBench1::Elements elements_;
    std::vector<BaseBench1::TableListee> tables_;
};

// "Outils Base de Donnée 4.7 - 32bits"
QString Titre();

} // namespace basebench
