#pragma once
// frmPH "Maintenance Prix d'honneur": the honour prize of one cage, picked among the prizes still
// free or already its own. The rules are in prixhonneur.h.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmPH : public QDialog {
    Q_OBJECT
public:
    // `codePH` is the award window's CodePH: offered at load, written back at each closing.
    explicit frmPH(QString& codePH, QWidget* parent = nullptr);

    long NCage = 0;
    QLabel* Label1 = nullptr;
    QLineEdit* TxtPH = nullptr;
    QTreeWidget* LstV = nullptr;
    QPushButton *CmdOK = nullptr, *CmdAnn = nullptr;

    // Runs the load's search once NCage is set (exec and show run it).
    void Recherche();
    void CmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void LstV_ItemCheck(QTreeWidgetItem* item);
    QString& codePH_;
    bool charge_ = false;
};
