#pragma once
// Liste_Etiq "Liste etiquettes": the preview list of a label run. The gathering routine of the
// kind fills it; the user removes blocks of lines, prints the whole list ("Imprimer Etiquette",
// which calls back the kind's print routine with the lines) or, for the cheques, a selection
// ("Imprimer selection", which takes out only what was printed). The count line counts labels
// and sheets.
#include "app/labels/cheques.h"
#include "app/labels/modeles.h"
#include "app/labels/planche.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
namespace ui {
class GrilleFlex;
}

namespace Liste_Etiq {

// The window "Liste_Etiq" (its rules share the name, so the class is the namespace's Fenetre).
class Fenetre : public QDialog {
    Q_OBJECT
public:
    explicit Fenetre(QWidget* parent = nullptr);

    // Set by the gathering routine before it fills the list.
    QString Appel; // "Cage", "Adresse", "Caisse" or "Cheque"
    QString CodeEti;
    int NbrByPage = 1;
    int NbrEtiquettes = 0;

    QPushButton *CmdDel = nullptr, *CmdPrint = nullptr, *CmdUne = nullptr, *CmdClose = nullptr;
    QLabel* Label1 = nullptr;
    ui::GrilleFlex* Grid = nullptr;

    // The print routine of the kind, given the lines (the grid's rows 1 to the last).
    std::function<void(const std::vector<QStringList>&)> Imprime;
    // The labels a line prints: 1, or in a crate list the number in its first column.
    std::function<int(const QStringList&)> EtiquettesLigne;
    // The cheques' sheet model and layout as the label window holds them at print time.
    std::function<std::pair<Voly_Eti::Modele, std::vector<Voly_Eti::Champ>>()> LayoutCheque;

    // The window set up for `Appel`: "Imprimer selection" only for the cheques.
    void Form_Load();
    // The grid of a list just made: one row, no header yet.
    bool GrilleNeuve() const;
    // The header (row 0) with its widths and alignments.
    void Entete(const QStringList& titres, const std::vector<int>& largeurs,
                const std::vector<int>& alignements);
    // Lines added at the end; `vider` first cuts the list back to its header.
    void Ajoute(const std::vector<QStringList>& lignes, bool vider);
    // The cheque list: its header, its lines, its count.
    void ChargeCheques(const std::vector<LigneCheque>& cheques);
    const std::vector<LigneCheque>& Cheques() const { return cheques_; }
    std::vector<QStringList> Lignes() const;

    void Affiche_Compte();
    void CmdDel_Click();
    void CmdPrint_Click();
    void CmdUne_Click();
    // A double-click on a cell of a label list (not the cheques, whose amounts are the balances)
    // asks its new text; the labels print what the list then holds.
    void Grid_DblClick();
    void ModifieCellule(int ligne, int colonne);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void retire(Bloc bloc);
    void compte();
    void etatBoutons();
    std::vector<LigneCheque> cheques_;
    bool SelectionEnCours = false;
    bool entete_ = false;
};

} // namespace Liste_Etiq
