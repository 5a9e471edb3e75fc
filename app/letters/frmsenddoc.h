#pragma once
// frmSendDoc "Envoi Document par Mail": the PDF mail queue of one document kind. Once "OK" fixes
// the texts, the PDF mail folder is scanned every 5 seconds; each file of the kind is matched to
// its breeder or veterinary service and queued, and "Envoi Mail" hands the whole queue to the
// mail program as one mail order.
#include "core/app/enregistrement.h"
#include "core/app/tables.h"
#include "platform/ui/barreetat.h"

#include <QDialog>
#include <array>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

class frmSendDoc : public QDialog {
    Q_OBJECT
public:
    explicit frmSendDoc(const QString& document, QWidget* parent = nullptr);
    // Shows the window modal for that kind; returns at once, showing nothing, when the mail
    // program is not there.
    static void Ouvre(QWidget* parent, const QString& document);
    // The window for that kind, or none when the mail program is not there.
    static frmSendDoc* Cree(const QString& document, QWidget* parent = nullptr);

    // The kinds: option caption, `NomDocument`.
    static constexpr std::array<std::pair<const char*, const char*>, 3> Types{
        {{"Lettre Confirmation", "Confirmation"}, {"Lettre Retour", "LettreRetour"}, {"Lettre DSV", "LDSV"}}};

    QString NomDocument;
    QString DossierPdf;
    bool TexteModifie = false;
    int TypeEnCours = 0;
    // Files queued by the scans since the program started.
    static int NbrTraite;

    QLineEdit *TxtExpediteur = nullptr, *TxtObjet = nullptr;
    QPlainTextEdit* TxtTexte = nullptr;
    QCheckBox *ChkAR = nullptr, *ChkTempo = nullptr;
    QGroupBox* FrameType = nullptr;
    std::array<QRadioButton*, 3> OptType{};
    QPushButton *OKButton = nullptr, *CmdEnvoi = nullptr, *CancelButton = nullptr;
    QScrollBar* HsTempo = nullptr;
    QLabel *LblChemin = nullptr, *Label4 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr;
    ui::BarreEtat* Stb = nullptr;
    QTimer* Timer1 = nullptr;

    void OptType_Click(int index);
    void OKButton_Click();
    void CmdEnvoi_Click();
    void Timer1_Timer();
    bool EnScan() const { return enScan_; }

protected:
    void done(int r) override;

private:
    void sauveTextes();
    // The sender and receipt, then the subject and text of a kind, shown as stored now; what the
    // save compares with (the boxes' own form, the receipt's flag as shown).
    void montreCommuns();
    void montreType(int index);
    // The delay row PM/MAIL_TEMPO as the window writes it; as loaded, so that the closing writes
    // only what was changed here.
    ModVOLYRA::ReglageTables tempo() const;
    ModVOLYRA::ReglagesCharges tempo_;
    double delaiNonCoche_ = 0; // the delay written while the box is unticked (see tempo())
    // The pause between two mails of a send: none while the box is unticked.
    int delai() const;
    ModVOLYRA::TexteCharge expediteur_, objet_, texte_;
    ModVOLYRA::ValeursTables accuse_;
    bool accuseMontre_ = false;
    void montreListe();
    // Orders handed over earlier: their sent documents leave the queue, the others wait again (told).
    void rapproche();
    bool enScan_ = false;
    bool travailOuvertIci_ = false;
};

namespace VolyraLetters {
// Puts the letters window Voly_Let (the main window's "Lettre Confirmation" and "Lettre Retour")
// and frmSendDoc (its "Envoi mail en attente", kind "Confirmation") in the navigation, and hands
// the send window to the veterinary window for its PDF letters.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre);
} // namespace VolyraLetters
