#pragma once
// The result window `frmSqlDetail` ("Detail"): the rows of one SELECT in a grid, with the field
// names as the header row, and their export to a new spreadsheet left open for the user.
#include "tools/sqlvolyra/console.h"

#include <QDialog>

class QAction;
class QMenuBar;
class QProgressBar;

namespace ui {
class GrilleFlex;
}

namespace sqlvolyra {

class frmSqlDetail : public QDialog {
    Q_OBJECT
public:
    // Runs `instruction`, the statement the console is running, on `db`.
    frmSqlDetail(dao::Database& db, const QString& instruction, QWidget* parent = nullptr);

    // Fills the grid; false when the user abandoned the loading on an error (Abort), or when the
    // rows could not be read (the error ignored): no window is then shown.
    bool Form_Load();
    void MnuExport_Click();

    QProgressBar* Gag;
    ui::GrilleFlex* Grid;
    QMenuBar* Menus;
    QAction* MnuExport;
    Resultat Donnees;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    dao::Database& db_;
    QString instruction_;
};

} // namespace sqlvolyra
