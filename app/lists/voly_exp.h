#pragma once
// Voly_Exp "Exportation vers Word": the list of breeders, buyers or judges with the chosen fields,
// filters and sort order typed into a document on the template "Export.dotx" of the job folder,
// saved as "EXPORT.docx" in the documents folder and opened for the user. The rules are in
// exportword.h.
#include "app/lists/exportword.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class Voly_Exp : public QDialog {
    Q_OBJECT
public:
    explicit Voly_Exp(QWidget* parent = nullptr);

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr;
    std::array<QRadioButton*, 4> OptTable{};
    std::array<QCheckBox*, VolyraLists::NbrChampsExport> ChkField{};
    QListWidget *List1 = nullptr, *List2 = nullptr;
    std::array<QGroupBox*, 4> FrameSel{};
    // Per frame "Membre", "Participant", "Tag 1", "Tag 2": the options 0 "Non", 1 "Oui", 2 "Tous".
    std::array<std::array<QRadioButton*, 3>, 4> OptSel{};
    QPushButton *CmdLancer = nullptr, *CmdFermer = nullptr;
    QString NomTable;

    void OptTable_Click(int index);
    void List1_Click(int ligne);
    void List2_Click(int ligne);
    void CmdLancer_Click();
    VolyraLists::ChoixExport Choix() const;

    // The finished document handed to the user (replaced in tests).
    std::function<void(const QString& chemin)> Montre;
    QString DernierDocument;
};
