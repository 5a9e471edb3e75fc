#pragma once
// The window of the mail program's settings ("Parametrage PostRunner3"): server, port, security,
// account, password and sender address. It only shows and stores them (settings.h).
#include "platform/mailer/settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace mailer {

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

private:
    void save();

    Settings settings_;
    QLineEdit* TxtServeur;
    QSpinBox* TxtPort;
    QComboBox* CmbSecurite;
    QLineEdit* TxtCompte;
    QLineEdit* TxtMotPasse;
    QCheckBox* ChkEffacer;
    QLineEdit* TxtExpediteur;
};

} // namespace mailer
