// PostRunner3: sends the mails of a mail order, or, started without argument, shows its settings.
//   PostRunner3 <order.xml>        sends the order (exit code 0 all sent, 1 some failed, 2 the order
//                                  unreadable, 3 every mail failed, 4 no server set)
//   PostRunner3 --enregistrer      records its path and version for the programs that look for it
//   PostRunner3 --serveur … [--mot-de-passe-stdin]   stores settings without the window
#include "platform/mailer/runner.h"
#include "platform/mailer/settings.h"
#include "platform/mailer/settingswindow.h"
#include "platform/shell/shell.h"
#include "platform/ui/traductions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <iostream>
#include <memory>
#include <string>

namespace {

QString programVersion() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision);
}

int configure(const QCommandLineParser& args) {
    QString error;
    mailer::Settings s = mailer::LoadSettings(&error);
    if (args.isSet(QStringLiteral("serveur"))) s.server = args.value(QStringLiteral("serveur"));
    if (args.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const int port = args.value(QStringLiteral("port")).toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            std::cerr << "Port invalide\n";
            return 2;
        }
        s.port = port;
    }
    if (args.isSet(QStringLiteral("securite"))) {
        const auto security = mailer::SecurityFromText(args.value(QStringLiteral("securite")));
        if (!security) {
            std::cerr << "Sécurité invalide (Aucune, STARTTLS ou SSL/TLS)\n";
            return 2;
        }
        s.security = *security;
    }
    if (args.isSet(QStringLiteral("compte"))) s.account = args.value(QStringLiteral("compte"));
    if (args.isSet(QStringLiteral("expediteur"))) s.sender = args.value(QStringLiteral("expediteur"));
    const bool password = args.isSet(QStringLiteral("mot-de-passe-stdin"));
    if (password) {
        // Read from the standard input, never from the command line that other users can see.
        std::string line;
        std::getline(std::cin, line);
        s.password = QString::fromStdString(line);
        std::fill(line.begin(), line.end(), '\0');
    }
    const QString warning = mailer::ClearPasswordWarning(s);
    if (!warning.isEmpty()) std::cerr << warning.toStdString() << '\n';
    if (!mailer::SaveSettings(s, password, &error) ||
        !mailer::RegisterProgram(QCoreApplication::applicationFilePath(), programVersion(), &error)) {
        std::cerr << error.toStdString() << '\n';
        return 2;
    }
    return 0;
}

// A desktop session to show a message on (not the offscreen or minimal platforms of tests and
// unattended runs).
bool ecranDisponible() {
    const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
    if (plateforme.startsWith("offscreen") || plateforme.startsWith("minimal")) return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The first start records where the program is, as the installer did, unless a place is set.
void recordOnce() {
    QString error;
    if (!mailer::RegisterProgramOnce(QCoreApplication::applicationFilePath(), programVersion(), &error))
        std::cerr << error.toStdString() << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    // The window needs a display; sending and settings from the command line do not.
    if (argc <= 1) {
        QApplication app(argc, argv);
        ui::PrepareProgramme();
        QCoreApplication::setApplicationName(QStringLiteral("PostRunner3"));
        QCoreApplication::setApplicationVersion(programVersion());
        recordOnce();
        mailer::SettingsWindow window;
        window.show();
        return app.exec();
    }
    // A failed mail is told on the screen as well when there is one to tell it on.
    const std::unique_ptr<QCoreApplication> app(ecranDisponible() ? new QApplication(argc, argv)
                                                                  : new QCoreApplication(argc, argv));
    ui::PrepareProgramme();
    QCoreApplication::setApplicationName(QStringLiteral("PostRunner3"));
    QCoreApplication::setApplicationVersion(programVersion());
    recordOnce();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Envoi des ordres de mail"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ordre"), QStringLiteral("Fichier d'ordre de mail (XML)"));
    parser.addOption(
        {QStringLiteral("enregistrer"), QStringLiteral("Enregistre l'emplacement du programme")});
    for (const auto& [name, text] : {std::pair{"serveur", "Serveur SMTP"},
                                     {"port", "Port du serveur"},
                                     {"securite", "Aucune, STARTTLS ou SSL/TLS"},
                                     {"compte", "Compte"},
                                     {"expediteur", "Adresse d'expédition"}})
        parser.addOption({QString::fromLatin1(name), QString::fromUtf8(text), QStringLiteral("valeur")});
    parser.addOption(
        {QStringLiteral("mot-de-passe-stdin"), QStringLiteral("Lit le mot de passe sur l'entrée standard")});
    parser.process(*app);

    for (const char* option : {"serveur", "port", "securite", "compte", "expediteur", "mot-de-passe-stdin"})
        if (parser.isSet(QString::fromLatin1(option))) return configure(parser);
    if (parser.isSet(QStringLiteral("enregistrer"))) {
        QString error;
        if (mailer::RegisterProgram(QCoreApplication::applicationFilePath(), programVersion(), &error))
            return 0;
        std::cerr << error.toStdString() << '\n';
        return 2;
    }
    const QStringList orders = parser.positionalArguments();
    if (orders.size() != 1) parser.showHelp(2);
    QString order = orders.first();
    // The programs write the path between double quotes; a shell would have removed them.
    if (order.size() >= 2 && order.startsWith(QLatin1Char('"')) && order.endsWith(QLatin1Char('"')))
        order = order.mid(1, order.size() - 2);

    QString error;
    const mailer::Settings settings = mailer::LoadSettings(&error);
    if (!error.isEmpty()) {
        mailer::WriteLog(mailer::LogFile(order), error);
        std::cerr << error.toStdString() << '\n';
    }
    // The warning goes out before the first mail, as the run logs it.
    const QString warning = mailer::ClearPasswordWarning(settings);
    if (!warning.isEmpty()) std::cerr << warning.toStdString() << std::endl;
    const mailer::RunResult result = mailer::RunOrder(order, settings);
    for (const QString& e : result.errors) std::cerr << e.toStdString() << '\n';
    const QString echec = mailer::FailureText(result);
    if (!echec.isEmpty() && qobject_cast<QApplication*>(app.get()))
        QMessageBox::warning(nullptr, QStringLiteral("PostRunner3"), echec);
    return result.ExitCode();
}
