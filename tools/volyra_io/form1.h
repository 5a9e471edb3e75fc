#pragma once
// The exchange window of Volyra_IO: the import of the registrations made on the web site, the
// two export files for the site, the detailed log and the mailing of the log.
#include "tools/volyra_io/demarrage.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace VolyraIO {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // The start: settings, log, database, then the controls. Anything but Demarre ends the program.
    Issue Form_Load(const QDateTime& maintenant);

    void CmdImportInscription_Click();
    void CmdExportTable_Click();
    void CmdAnimaux_Click();
    void CmdMail_Click();
    void ChkLogDetail_Click();
    void TxtXML_LostFocus();
    // The state of "Log détaillée" into the registry, before each export and after each import.
    void SauveLogDetail();

    QGroupBox* Frame1;
    QPushButton* CmdImportInscription;
    QLabel* Label1;
    QLineEdit* TxtBD;
    QLabel* Label2;
    QLineEdit* TxtXML;
    QLabel* Label3;
    QLineEdit* TxtDest;
    QPushButton* CmdMail;
    QGroupBox* Frame2;
    QPushButton* CmdExportTable;
    QLabel* LblTable;
    QPushButton* CmdAnimaux;
    QLabel* LblAnimaux;
    QCheckBox* ChkLogDetail;

    Session S;
    bool LogDetail = false;
    bool Anomalie = false; // raised by the import, cleared by each button before its work
    QString Refus;         // why the import refused the whole file; cleared by the import button

    // The run of the registration import on a file: true when it reached its end; it raises
    // `anomalie` when it met a problem and sets `Refus` when it refused the file. Tests put their
    // own in its place.
    std::function<bool(const QString& chemin, bool logDetail, bool& anomalie)> Importe;
    // Shows a text file in the desktop's viewer; a failure is passed over.
    std::function<void(const QString& chemin)> AfficheTexte;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Dessine();
    // The two export buttons: the flag cleared, the box's state stored, the file written, told.
    void Exporte(const QString& chemin, bool (*ecrit)(dao::Database&, const QString&));
    bool demarre_ = false;
};

} // namespace VolyraIO
