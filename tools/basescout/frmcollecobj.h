#pragma once
// The search window frmCollecObj of BaseScout: a search from a folder down through its
// subfolders for the system's programs, databases, log and mail files or a free pattern, the
// list copied, the selected files moved into the documents folder, old log and mail files
// purged, a found file opened.
#include "tools/basescout/scout.h"

#include "platform/ui/grilleflex.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace basescout {

class FrmCollecObj : public QWidget {
    Q_OBJECT
public:
    // `destination` gives the documents folder (row 3 of the finder) at each activation.
    explicit FrmCollecObj(std::function<QString()> destination, QWidget* parent = nullptr);
    ~FrmCollecObj() override;

    void Active();
    void CmdOk_Click();
    void CmdCancel_Click();
    void CmdCopie_Click();
    void CmdMove_Click();
    void CmdPurge_Click();
    void Grid1_DblClick();
    void ChercheFile(const QString& sDir, const QString& motif);

    QLineEdit* Dir1 = nullptr;
    QComboBox* CmbType = nullptr;
    QLineEdit* TxtAutre = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdMove = nullptr;
    QPushButton* CmdCopie = nullptr;
    QGroupBox* FramePurge = nullptr;
    QLineEdit* TxtAnnee = nullptr;
    QPushButton* CmdPurge = nullptr;
    QLabel* Label1 = nullptr;
    ui::GrilleFlex* Grid1 = nullptr;

    QString DossierDest;
    bool AnnulerSearch = false;
    bool EnRecherche = false;
    int NbrFichiers = 0;
    QString ListeDossiers;
    std::vector<ModBaseScout::Trouve> Lignes;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Dessine();
    std::function<QString()> destination_;
};

} // namespace basescout
