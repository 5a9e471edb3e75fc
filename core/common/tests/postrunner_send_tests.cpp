// A mail order written by the programs, sent by the mail program to a listener on this machine.
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/mailer/tests/smtp_listener.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ModPostRunner2;

// The mail program runs twice here: once directly to store its settings, then from CallPostRunner
// on the order. The second run is given no server, so it depends on what the first one saved.
TEST(OrdreEnvoye, AnOrderWithAnAttachmentReachesTheServer) {
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    SmtpListener listener;
    const QString program = QStringLiteral(POSTRUNNER3_PATH);
    QProcess setup;
    setup.start(program, {"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune", "--compte", "club", "--mot-de-passe-stdin"});
    // The password goes through standard input, and closing the channel gives the program its end
    // of input, so it cannot go on waiting for more.
    setup.write("secret\n");
    setup.closeWriteChannel();
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

    DossierMail = home.folder("mail");
    const QString pj = home.folder("PdfMail") + QStringLiteral("LCFE_Martin.pdf");
    {
        QFile f(pj);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 lettre de retour");
    }
    PgmPostRunner = program;
    // With 0, CallPostRunner returns only once the mail program has ended, so the listener has had
    // the whole exchange before it is stopped below.
    SansAttente = 0;
    // A tab separates the address from the name; the envelope recipient checked below is the
    // address alone.
    ASSERT_TRUE(AjouteMail("expo@club.fr", "paul.martin@exemple.fr\tPaul Martin", "Lettre de retour",
                           "Bonjour,\r\nVoici votre lettre.", 0, pj, "", false, false, false));
    ASSERT_TRUE(CallPostRunner()) << dialogs.Texts().join('|').toStdString();
    listener.Stop();

    const auto messages = listener.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].from, QStringLiteral("expo@club.fr"));
    EXPECT_EQ(messages[0].recipients, QStringList{QStringLiteral("paul.martin@exemple.fr")});
    EXPECT_TRUE(messages[0].data.contains("Lettre de retour"));
    // The attachment's 25 bytes make 36 base64 characters, short enough to stay on one line of the
    // message and be found as a single run.
    EXPECT_TRUE(messages[0].data.contains(QByteArray("%PDF-1.4 lettre de retour").toBase64()));
    EXPECT_TRUE(QFile::exists(pj)); // the order did not ask to delete it
}

// The server is down: not one mail went out, and the box says so, not that some were not sent.
TEST(OrdreEnvoye, AServerDownIsToldAsNoMailSent) {
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    int port = 0;
    {
        // The listener is opened only to obtain a port, then stopped, so that nothing answers
        // there when the order is sent.
        SmtpListener listener;
        port = listener.Port();
        listener.Stop();
    }
    const QString program = QStringLiteral(POSTRUNNER3_PATH);
    QProcess setup;
    setup.start(program, {"--serveur", "127.0.0.1", "--port", QString::number(port), "--securite", "Aucune"});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

    DossierMail = home.folder("mail");
    PgmPostRunner = program;
    SansAttente = 0;
    ASSERT_TRUE(AjouteMail("expo@club.fr", "paul.martin@exemple.fr", "Lettre", "Bonjour", 0, "", "", false,
                           false, false));
    // Both mails join the same pending order, hence one call and a single box for the two.
    ASSERT_TRUE(AjouteMail("expo@club.fr", "anne.roux@exemple.fr", "Lettre", "Bonjour", 0, "", "", false,
                           false, false));
    EXPECT_FALSE(CallPostRunner());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const QString texte = dialogs.Asked()[0].text;
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Aucun mail n'a été envoyé par PostRunner3")))
        << texte.toStdString();
    // The second mail's address must be named too, not just the one where the sending first
    // failed.
    EXPECT_TRUE(texte.contains(QStringLiteral("anne.roux@exemple.fr")));
}
