#pragma once
// The only window of BaseProbe: the database to test, the "Test Base" button and the report.
#include "tools/baseprobe/probe.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace baseprobe {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // What the window does at load: the database of the command line, else that of Volyra.INI,
    // then the one handed over by the upgrade program through "FichierAValider".
    void Form_Load(const QStringList& arguments);
    // Tests the database shown and, when differences were found, offers them by mail.
    void CmdOk_Click();
    void LblNomBase_Click();
    void CmdSave_Click();

    QString NomBase() const;
    const Probe& Resultat() const { return probe_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Affiche();
    void Envoi();

    Probe probe_;
    QPushButton* CmdOk;
    QPushButton* CmdSave;
    QLabel* LblNomBase;
    QListWidget* List1;
    QString dossierInitial_;
};

// The support address of the report mail: the INI key "MailAssistance" (none built in).
QString AdresseAssistance();
// "mailto:" link of the report mail, its parts percent-encoded.
QString LienMail(const QString& address);

} // namespace baseprobe
