/*
 * Dialog that edits the mailer's settings: the constructor loads them into the fields, and save()
 * writes them back, then records the program's place. The loaded settings stay in settings_ as the
 * base that save() copies, which is how a password left untouched keeps counting without ever
 * being shown. The dialog closes as accepted only once both writes succeeded; a refusal or an
 * error leaves it open with what was typed.
 */
#include "platform/mailer/settingswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mailer {

SettingsWindow::SettingsWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Paramétrage PostRunner3"));
    QString error;
    settings_ = LoadSettings(&error);

    // The widgets are made without a parent; they get the dialog as parent, and are deleted with
    // it, through the layouts below.
    TxtServeur = new QLineEdit(settings_.server);
    TxtPort = new QSpinBox;
    // The same range that LoadSettings accepts.
    TxtPort->setRange(1, 65535);
    TxtPort->setValue(settings_.port);
    CmbSecurite = new QComboBox;
    // Each item carries its enum value as data, so selecting and saving do not depend on the order
    // or wording of the items.
    for (Security s : {Security::None, Security::StartTls, Security::Tls})
        CmbSecurite->addItem(SecurityText(s), static_cast<int>(s));
    CmbSecurite->setCurrentIndex(CmbSecurite->findData(static_cast<int>(settings_.security)));
    TxtCompte = new QLineEdit(settings_.account);
    TxtMotPasse = new QLineEdit;
    TxtMotPasse->setEchoMode(QLineEdit::Password);
    // The field itself stays empty: the hint tells that a password is stored, and an empty field
    // means no change.
    if (!settings_.password.isEmpty()) TxtMotPasse->setPlaceholderText(QStringLiteral("(inchangé)"));
    ChkEffacer = new QCheckBox(QStringLiteral("Effacer le mot de passe enregistré"));
    TxtExpediteur = new QLineEdit(settings_.sender);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serveur SMTP"), TxtServeur);
    form->addRow(QStringLiteral("Port"), TxtPort);
    form->addRow(QStringLiteral("Sécurité"), CmbSecurite);
    form->addRow(QStringLiteral("Compte"), TxtCompte);
    form->addRow(QStringLiteral("Mot de passe"), TxtMotPasse);
    form->addRow(QString(), ChkEffacer);
    form->addRow(QStringLiteral("Adresse d'expédition"), TxtExpediteur);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Enregistrer"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    // Goes to save() and not to accept(), so that a failed save can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsWindow::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (!error.isEmpty()) QMessageBox::warning(this, windowTitle(), error);
}

void SettingsWindow::save() {
    Settings s = settings_;
    s.server = TxtServeur->text();
    s.port = TxtPort->value();
    s.security = static_cast<Security>(CmbSecurite->currentData().toInt());
    s.account = TxtCompte->text();
    s.sender = TxtExpediteur->text();
    // Typing a password or ticking the box counts as a change, and the box wins when both are
    // done. With neither, the stored password is not rewritten.
    const bool newPassword = !TxtMotPasse->text().isEmpty() || ChkEffacer->isChecked();
    if (newPassword) s.password = ChkEffacer->isChecked() ? QString() : TxtMotPasse->text();
    // Checked on the copy, so an unchanged password also raises the warning when security is set
    // to "Aucune". "No" is the default button, and any answer but "Yes" saves nothing.
    const QString warning = ClearPasswordWarning(s);
    if (!warning.isEmpty() &&
        QMessageBox::warning(this, windowTitle(), warning + QStringLiteral("\n\nEnregistrer quand même ?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    // The place is recorded only after the settings were saved; if that second step fails, the
    // settings are already written. Unlike RegisterProgramOnce, this replaces a place recorded
    // earlier.
    if (!SaveSettings(s, newPassword, &error) ||
        !RegisterProgram(QCoreApplication::applicationFilePath(), QCoreApplication::applicationVersion(),
                         &error)) {
        QMessageBox::critical(this, windowTitle(), error);
        return;
    }
    accept();
}

} // namespace mailer
