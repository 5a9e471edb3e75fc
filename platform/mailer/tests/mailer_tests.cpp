#include "platform/mailer/mailorder.h"
#include "platform/mailer/message.h"
#include "platform/mailer/runner.h"
#include "platform/mailer/settings.h"
#include "platform/mailer/settingswindow.h"
#include "platform/mailer/smtp.h"
#include "platform/mailer/tests/previous_record.h"
#include "platform/mailer/tests/smtp_listener.h"
#include "platform/registry/registry.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/sidefile/tests/planted.h"
#include "platform/ui/tests/legendes.h"
#include "platform/xml/tests/strays.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "mailer_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- A small reader of the messages received ---

QString decodeWords(QString value) {
    static const QRegularExpression gap(QStringLiteral("\\?=\\s+=\\?"));
    value.replace(gap, QStringLiteral("?==?"));
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray bytes;
    qsizetype last = 0;
    QString out;
    for (auto it = word.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += value.mid(last, m.capturedStart() - last);
        out += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        last = m.capturedEnd();
    }
    return out + value.mid(last);
}

struct Part {
    QMap<QString, QString> headers; // names in lower case, values unfolded
    QByteArray body;
    QByteArray Decoded() const { return QByteArray::fromBase64(body); }
};

Part parsePart(const QByteArray& data) {
    Part p;
    const qsizetype split = data.indexOf("\r\n\r\n");
    QString head = QString::fromUtf8(data.left(split));
    head.replace(QStringLiteral("\r\n "), QStringLiteral(" "));
    for (const QString& line : head.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) p.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    p.body = data.mid(split + 4);
    return p;
}

QList<Part> partsOf(const Part& message) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("boundary=\"([^\"]+)\""))
                                          .match(message.headers.value("content-type"));
    if (!m.hasMatch()) return {message};
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    QList<Part> parts;
    qsizetype at = message.body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype start = at + boundary.size();
        if (message.body.mid(start, 2) == "--") break;
        const qsizetype next = message.body.indexOf(boundary, start);
        parts << parsePart(message.body.mid(start + 2, next - start - 2));
        at = next;
    }
    return parts;
}

// --- Orders ---

const QByteArray OrderXml =
    "<?xml version=\"1.0\"?>\r\n"
    "<PostRunner3 Programme=\"Volyra4 V4.7.3\" Expediteur=\"club@exemple.fr\" Attente=\"0\" "
    "DeletePJ=\"%DEL%\">"
    "<Mail Objet=\"Confirmation d'inscription – Dupont\" BodyHtml=\"False\" AccuseRecep=\"True\">"
    "<Texte><Ligne>Bonjour,</Ligne><Ligne></Ligne><Ligne>Voici votre lettre.</Ligne></Texte>"
    "<Destinataires><Destinataire Nom=\"Jean Dupont\" "
    "Adresse=\"jean.dupont+expo@exemple.fr\"/></Destinataires>"
    "<PiecesJointes><PJ>%PJ%</PJ></PiecesJointes>"
    "<DestinataireCCs><DestinataireCC Nom=\"\" Adresse=\"secretariat@exemple.fr\"/></DestinataireCCs></Mail>"
    "<Mail Objet=\"Liste des cages\" BodyHtml=\"True\" AccuseRecep=\"False\">"
    "<Texte><Ligne>&lt;p&gt;Élevage&lt;/p&gt;</Ligne></Texte>"
    "<Destinataires><Destinataire Nom=\"\" Adresse=\"veto@exemple.fr\"/></Destinataires>"
    "<PiecesJointes><PJ>%PJ%</PJ></PiecesJointes></Mail></PostRunner3>";

QByteArray order(const QString& attachment, bool deleteAttachments) {
    QByteArray xml = OrderXml;
    xml.replace("%PJ%", attachment.toUtf8());
    xml.replace("%DEL%", deleteAttachments ? "True" : "False");
    return xml;
}

// The text in that encoding, its byte order mark first.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding) {
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(text);
}

// Orders built to exhaust their reader: a mail of a hundred thousand attributes in UTF-16, its
// name holding "Ģ" (U+0122, whose low byte is a quote), and a document type declaring fifty
// thousand attributes. `column`: where each is refused, on line 1.
struct Hostile {
    const char* what;
    QByteArray xml;
    const char* reason;
    long long column;
};
std::vector<Hostile> hostileOrders() {
    QString many = QStringLiteral("<PostRunner3><Mail\u0122");
    for (int i = 0; i < 100000; ++i) many += QStringLiteral(" a%1=\"\"").arg(i);
    many += QStringLiteral("/></PostRunner3>");
    QByteArray declared = "<?xml version=\"1.0\"?><!DOCTYPE PostRunner3 [<!ATTLIST PostRunner3";
    for (int i = 0; i < 50000; ++i) declared += " a" + QByteArray::number(i) + " CDATA \"x\"";
    declared += ">]><PostRunner3/>";
    return {{"a UTF-16 mail of 100 000 attributes", encoded(many, QStringConverter::Utf16LE),
             "élément de plus de 32 attributs", 14},
            {"a document type of 50 000 attributes", declared, "déclaration de type de document", 22}};
}

TEST(MailOrder, AnOrderIsReadAsTheProgramsWriteIt) {
    QString error;
    const auto o = mailorder::ParseOrder(order("/job/PdfMail/LCFE_Dupont.pdf", true), &error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->Programme, "Volyra4 V4.7.3");
    EXPECT_EQ(o->Expediteur, "club@exemple.fr");
    EXPECT_TRUE(o->DeletePJ);
    ASSERT_EQ(o->Mails.size(), 2);
    const mailorder::Mail& m = o->Mails[0];
    EXPECT_EQ(m.Objet, "Confirmation d'inscription – Dupont");
    EXPECT_TRUE(m.AccuseRecep);
    EXPECT_FALSE(m.BodyHtml);
    EXPECT_EQ(m.Body(), "Bonjour,\r\n\r\nVoici votre lettre.");
    ASSERT_EQ(m.Destinataires.size(), 1);
    EXPECT_EQ(m.Destinataires[0].Nom, "Jean Dupont");
    EXPECT_EQ(m.Destinataires[0].Adresse, "jean.dupont+expo@exemple.fr");
    EXPECT_EQ(m.PiecesJointes, QStringList{"/job/PdfMail/LCFE_Dupont.pdf"});
    ASSERT_EQ(m.DestinatairesCC.size(), 1);
    EXPECT_EQ(m.DestinatairesCC[0].Adresse, "secretariat@exemple.fr");
    EXPECT_TRUE(o->Mails[1].BodyHtml);
    EXPECT_EQ(o->Mails[1].Body(), "<p>Élevage</p>");
    EXPECT_TRUE(o->Mails[1].DestinatairesCC.isEmpty());

    // The web-exchange program's orders carry no "Programme"; an empty body gives no line.
    const auto io =
        mailorder::ParseOrder("<?xml version=\"1.0\"?><PostRunner3 Expediteur=\"a@b.fr\" Attente=\"5\" "
                              "DeletePJ=\"False\"><Mail Objet=\"x\" BodyHtml=\"False\" "
                              "AccuseRecep=\"False\"><Texte/></Mail></PostRunner3>");
    ASSERT_TRUE(io);
    EXPECT_EQ(io->Programme, "");
    EXPECT_EQ(io->Attente, 5);
    EXPECT_TRUE(io->Mails[0].Lignes.isEmpty());
}

// An order in UTF-16 or UTF-32 reads as the same order in UTF-8.
TEST(MailOrder, AnOrderIsReadInEveryEncodingItMayCome) {
    const QString text = QString::fromUtf8(order("/job/PdfMail/LCFE_Dupont.pdf", false));
    const auto utf8 = mailorder::ParseOrder(text.toUtf8());
    ASSERT_TRUE(utf8);
    for (const auto encoding :
         {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE}) {
        SCOPED_TRACE(QStringConverter::nameForEncoding(encoding));
        QString error;
        const auto o = mailorder::ParseOrder(encoded(text, encoding), &error);
        ASSERT_TRUE(o) << error.toStdString();
        ASSERT_EQ(o->Mails.size(), utf8->Mails.size());
        EXPECT_EQ(o->Programme, utf8->Programme);
        for (qsizetype i = 0; i < o->Mails.size(); ++i) {
            EXPECT_EQ(o->Mails[i].Objet, utf8->Mails[i].Objet);
            EXPECT_EQ(o->Mails[i].Body(), utf8->Mails[i].Body());
            EXPECT_EQ(o->Mails[i].Destinataires[0].Adresse, utf8->Mails[i].Destinataires[0].Adresse);
            EXPECT_EQ(o->Mails[i].PiecesJointes, utf8->Mails[i].PiecesJointes);
        }
    }
}

TEST(MailOrder, WhatIsNotAnOrderIsRefusedWithAReason) {
    const std::vector<QByteArray> bad = {
        "",
        "<Autre/>",
        "<PostRunner3><Mail Objet=\"x\"></PostRunner3>",
        "<?xml version=\"1.0\"?><!DOCTYPE PostRunner3 [<!ENTITY a \"aaaa\">]><PostRunner3 "
        "Expediteur=\"&a;\"/>",
    };
    for (const QByteArray& xml : bad) {
        QString error;
        EXPECT_FALSE(mailorder::ParseOrder(xml, &error)) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(mailorder::ReadOrder("/nulle/part/Mail1.XML", &error));
    EXPECT_TRUE(error.startsWith("Ordre de mail introuvable"));
}

// An order nesting, or holding elements or attributes, far beyond any order is refused where the
// bound is passed, with its reason and place: never a crash, and never a reading of all of it.
TEST(MailOrder, AnOrderBeyondItsBoundsIsRefusedWhereTheBoundIsPassed) {
    const QByteArray mail = "<PostRunner3><Mail Objet=\"x\">";
    QByteArray manyAttributes = "<PostRunner3><Mail";
    for (int i = 0; i < 250000; ++i) manyAttributes += " a" + QByteArray::number(i) + "=\"\"";
    manyAttributes += "/></PostRunner3>";
    const struct {
        const char* what;
        QByteArray xml;
        const char* reason;
        long long column;
    } cases[] = {
        {"a line nesting sixty thousand levels", mail + "<Texte><Ligne>" + QByteArray("<b>").repeated(60000),
         "imbrication de plus de 16 niveaux", 83},
        {"an attachment nesting as deep",
         mail + "<PiecesJointes><PJ>" + QByteArray("<b>").repeated(60000) + "/a.pdf",
         "imbrication de plus de 16 niveaux", 88},
        {"a mail of 250 000 attributes", manyAttributes, "élément de plus de 32 attributs", 14},
        {"nine million mails", "<PostRunner3>" + QByteArray("<Mail/>").repeated(9000000) + "</PostRunner3>",
         "éléments", 7000014},
    };
    const auto refused = [](const char* what, const QByteArray& xml, const char* reason, long long column) {
        SCOPED_TRACE(what);
        QString error;
        EXPECT_FALSE(mailorder::ParseOrder(xml, &error));
        EXPECT_TRUE(error.startsWith("Ordre de mail refusé : ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("(ligne 1, colonne %1)").arg(column)))
            << error.toStdString();
    };
    for (const auto& c : cases) refused(c.what, c.xml, c.reason, c.column);
    for (const auto& c : hostileOrders()) refused(c.what, c.xml, c.reason, c.column);
}

// Whatever stands under the hand-over's or the claim's name that is not a file of its own is
// neither followed nor written, and a pipe hangs no reading: the mail program is started without
// the hand-over (said in the log), and a claim that cannot be read is taken for a run under way.
TEST(MailOrder, SideNamesHoldingSomethingElseAreNotFollowed) {
    struct Expected {
        planted::Kind kind;
        mailorder::RunState state;
    };
    // Another name of a file is read as that file, which no run holds.
    const std::vector<Expected> states{{planted::Kind::LinkToFile, mailorder::RunState::Running},
                                       {planted::Kind::DanglingLink, mailorder::RunState::Running},
                                       {planted::Kind::HardLink, mailorder::RunState::Ended},
                                       {planted::Kind::Pipe, mailorder::RunState::Running},
                                       {planted::Kind::Folder, mailorder::RunState::Running}};
    ASSERT_EQ(states.size(), planted::Cases().size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        const planted::Case& c = planted::Cases()[i];
        ASSERT_EQ(c.kind, states[i].kind);
        SCOPED_TRACE(c.label);
        IsolatedHome home;
        const QString order = home.folder("Job") + "Mail202664140709.XML";
        writeFile(order, "<PostRunner3/>");
        {
            const planted::Plant plant(c.kind, mailorder::LaunchFile(order), home.path() + "/outside");
            ASSERT_TRUE(plant.Made());
            planted::LogCapture log;
            const auto hold = mailorder::HoldForLaunch(order);
            EXPECT_FALSE(hold);
            EXPECT_FALSE(mailorder::Launching(order));
            EXPECT_EQ(plant.Done(), QString());
            EXPECT_TRUE(log.text().contains(".lance")) << log.text().toStdString();
            plant.Remove();
            // The name free again, the hand-over is made and held.
            const auto again = mailorder::HoldForLaunch(order);
            EXPECT_TRUE(again);
            EXPECT_TRUE(mailorder::Launching(order));
        }
        const planted::Plant plant(c.kind, mailorder::ClaimFile(order), home.path() + "/elsewhere");
        ASSERT_TRUE(plant.Made());
        EXPECT_EQ(mailorder::StateOf(order), states[i].state);
        EXPECT_FALSE(mailorder::Claim(order));
        EXPECT_EQ(plant.Done(), QString());
    }
}

// --- Messages ---

class MailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        job = home.folder("Job");
        attachment = job + "PdfMail/LCFE_Dupont Élodie.pdf";
        QDir().mkpath(job + "PdfMail");
        writeFile(attachment, QByteArray("%PDF-1.4 lettre\x00\x01\xff", 19));
    }
    QString writeOrder(bool deleteAttachments) {
        const QString path = job + "Mail202664140709.XML";
        writeFile(path, order(attachment, deleteAttachments));
        return path;
    }
    static mailer::Settings serverOn(const SmtpListener& listener) {
        mailer::Settings s;
        s.server = "127.0.0.1";
        s.port = listener.Port();
        s.security = mailer::Security::None;
        s.account = "club";
        s.password = "s3cret-Pâques";
        return s;
    }
    IsolatedHome home;
    QString job;
    QString attachment;
};

TEST_F(MailerTest, AMessageCarriesItsHeadersBodyAndAttachment) {
    const auto o = mailorder::ParseOrder(order(attachment, false));
    ASSERT_TRUE(o);
    QString error;
    const auto m = mailer::BuildMessage(o->Mails[0], "club@exemple.fr", QDateTime::currentDateTime(), &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(m->recipients, (QStringList{"jean.dupont+expo@exemple.fr", "secretariat@exemple.fr"}));
    EXPECT_FALSE(m->data.contains("\n\n")); // no bare line feeds: every line ends in CR LF
    EXPECT_EQ(m->data.count('\n'), m->data.count("\r\n"));

    const Part message = parsePart(m->data);
    EXPECT_EQ(decodeWords(message.headers["subject"]), "Confirmation d'inscription – Dupont");
    EXPECT_EQ(message.headers["to"], "\"Jean Dupont\" <jean.dupont+expo@exemple.fr>");
    EXPECT_EQ(message.headers["cc"], "secretariat@exemple.fr");
    EXPECT_EQ(message.headers["disposition-notification-to"], "club@exemple.fr");
    const QList<Part> parts = partsOf(message);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].headers["content-type"].startsWith("text/plain; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(parts[0].Decoded()), "Bonjour,\r\n\r\nVoici votre lettre.");
    EXPECT_TRUE(parts[1].headers["content-type"].startsWith("application/pdf"));
    EXPECT_TRUE(
        parts[1].headers["content-disposition"].contains("filename*=UTF-8''LCFE_Dupont%20%C3%89lodie.pdf"));
    EXPECT_EQ(parts[1].Decoded(), readFile(attachment));
}

TEST_F(MailerTest, NoTextOfAnOrderCanAddAHeaderOrARecipient) {
    mailorder::Mail mail;
    mail.Objet = "Bonjour\r\nBcc: espion@exemple.fr";
    mail.Destinataires << mailorder::Recipient{"Dupont\r\nBcc: espion@exemple.fr", "jean@exemple.fr"};
    const auto m = mailer::BuildMessage(mail, "club@exemple.fr");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->data.contains("\r\nBcc:"));
    EXPECT_EQ(m->recipients, QStringList{"jean@exemple.fr"});

    const std::vector<QString> invalid = {"",         "jean",     "jean@exemple.fr\r\nRCPT TO:<x@y.fr>",
                                          "a b@c.fr", "<a@b.fr>", "a@b.fr,c@d.fr",
                                          ".a@b.fr",  "a..b@c.fr"};
    for (const QString& address : invalid) {
        mailorder::Mail bad;
        bad.Destinataires << mailorder::Recipient{"", address};
        QString error;
        EXPECT_FALSE(mailer::BuildMessage(bad, "club@exemple.fr", QDateTime::currentDateTime(), &error))
            << address.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(mailer::IsValidAddress("o'brien+expo@exemple-club.fr"));
    mailorder::Mail missing;
    missing.Destinataires << mailorder::Recipient{"", "jean@exemple.fr"};
    missing.PiecesJointes << job + "absent.pdf";
    QString error;
    EXPECT_FALSE(mailer::BuildMessage(missing, "club@exemple.fr", QDateTime::currentDateTime(), &error));
    EXPECT_TRUE(error.startsWith("Pièce jointe illisible"));
}

// --- Settings ---

TEST_F(MailerTest, ThePasswordIsNeverStoredInTheClear) {
    mailer::Settings s;
    s.server = "smtp.exemple.fr";
    s.port = 465;
    s.security = mailer::Security::Tls;
    s.account = "club@exemple.fr";
    s.sender = "secretariat@exemple.fr";
    s.password = "Mot-de-passe-très-secret";
    QString error;
    ASSERT_TRUE(mailer::SaveSettings(s, true, &error)) << error.toStdString();

    const QByteArray stored = readFile(registry::UserFile());
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(s.password.toUtf8()));
    EXPECT_FALSE(stored.contains(s.password.toUtf8().toBase64()));
    EXPECT_FALSE(stored.contains(s.password.toUtf8().toHex()));
    EXPECT_EQ(QFile::permissions(mailer::KeyFile()).toInt() & 0x0077, 0); // nobody else reads the key

    const mailer::Settings back = mailer::LoadSettings(&error);
    EXPECT_EQ(back.server, "smtp.exemple.fr");
    EXPECT_EQ(back.port, 465);
    EXPECT_EQ(back.security, mailer::Security::Tls);
    EXPECT_EQ(back.sender, "secretariat@exemple.fr");
    EXPECT_EQ(back.password, s.password);

    // Saving without the password keeps it; another key cannot read it.
    s.password.clear();
    ASSERT_TRUE(mailer::SaveSettings(s, false));
    EXPECT_EQ(mailer::LoadSettings().password, "Mot-de-passe-très-secret");
    QFile::remove(mailer::KeyFile());
    writeFile(mailer::KeyFile(), QByteArray(32, 'k'));
    error.clear();
    const mailer::Settings lost = mailer::LoadSettings(&error);
    EXPECT_EQ(lost.password, "");
    EXPECT_EQ(lost.server, "smtp.exemple.fr");
    EXPECT_FALSE(error.isEmpty());
}

// A key that others can read no longer guards the password: it is not used, and a new password
// gets a new key readable by the user alone.
TEST_F(MailerTest, AKeyFileReadableByOthersIsRefused) {
    mailer::Settings s;
    s.server = "smtp.exemple.fr";
    s.account = "club";
    s.password = "secret-1";
    ASSERT_TRUE(mailer::SaveSettings(s, true));
    ASSERT_TRUE(QFile::setPermissions(mailer::KeyFile(), QFile::permissions(mailer::KeyFile()) |
                                                             QFileDevice::ReadOther |
                                                             QFileDevice::ReadGroup));
    QString error;
    const mailer::Settings refused = mailer::LoadSettings(&error);
    EXPECT_EQ(refused.password, "");
    EXPECT_EQ(refused.server, "smtp.exemple.fr");
    EXPECT_TRUE(error.contains("lisible par d'autres utilisateurs")) << error.toStdString();

    s.password = "secret-2";
    ASSERT_TRUE(mailer::SaveSettings(s, true, &error)) << error.toStdString();
    EXPECT_EQ(QFile::permissions(mailer::KeyFile()).toInt() & 0x0077, 0);
    error.clear();
    EXPECT_EQ(mailer::LoadSettings(&error).password, "secret-2");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// What stands under the key's name that is no regular file of the user's own (a link to a file or
// to nothing, a pipe, a folder) is never followed nor read, and a file far beyond a key (sparse) is
// not read whole: the password is not used and the reason is told; a new password replaces the
// link itself, never what it leads to. Each reading is a child, so a regression fails, not hangs.
TEST_F(MailerTest, WhatStandsUnderTheKeysNameIsNeitherFollowedNorHangsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mailer::Settings s;
    s.server = "smtp.exemple.fr";
    s.account = "club";
    s.password = "secret-1";
    ASSERT_TRUE(mailer::SaveSettings(s, true));
    for (std::size_t k = 0; k <= planted::Cases().size(); ++k) {
        const bool sparse = k == planted::Cases().size();
        if (!sparse && planted::Cases()[k].kind == planted::Kind::HardLink) continue; // a regular file
        SCOPED_TRACE(sparse ? "a sparse file of 3 GB" : planted::Cases()[k].label);
        const QString outside = home.path() + QStringLiteral("/outside%1").arg(k);
        ASSERT_TRUE(QFile::remove(mailer::KeyFile()));
        std::optional<planted::Plant> plant;
        if (sparse) {
            QFile f(mailer::KeyFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            ASSERT_TRUE(f.resize(qint64(3) << 30));
        } else {
            plant.emplace(planted::Cases()[k].kind, mailer::KeyFile(), outside);
            ASSERT_TRUE(plant->Made());
        }
        const QString reason = sparse ? "La clé du mot de passe est endommagée"
                                      : "n'est pas un fichier ordinaire (un lien, un tube, un dossier ou un "
                                        "périphérique) : elle n'est pas utilisée";
        EXPECT_EXIT(
            {
                ::alarm(60);
                QString error;
                const mailer::Settings back = mailer::LoadSettings(&error);
                std::_Exit(back.password.isEmpty() && back.server == "smtp.exemple.fr" &&
                                   error.contains(reason)
                               ? 0
                               : 1);
            },
            ::testing::ExitedWithCode(0), "");
        if (plant) {
            EXPECT_EQ(plant->Done(), QString());
        }
        // A new password: a new key in place of what stood there, but neither over a folder nor
        // over a damaged key, which the user removes.
        const bool folder = !sparse && planted::Cases()[k].kind == planted::Kind::Folder;
        s.password = "secret-2";
        QString error;
        EXPECT_EQ(mailer::SaveSettings(s, true, &error), !folder && !sparse) << error.toStdString();
        if (folder || sparse) {
            EXPECT_TRUE(error.contains(sparse ? "endommagée" : "ne peut pas être créée"))
                << error.toStdString();
            if (plant) {
                EXPECT_EQ(plant->Done(), QString());
                plant->Remove();
            } else {
                ASSERT_TRUE(QFile::remove(mailer::KeyFile()));
            }
            ASSERT_TRUE(mailer::SaveSettings(s, true));
        }
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(outside + "/target").constData(), &st) == 0,
                  !sparse && planted::Cases()[k].kind == planted::Kind::LinkToFile);
        if (!sparse && planted::Cases()[k].kind == planted::Kind::LinkToFile) {
            EXPECT_EQ(readFile(outside + "/target"), planted::kBytes);
        }
        EXPECT_EQ(mailer::LoadSettings(&error).password, "secret-2") << error.toStdString();
        EXPECT_EQ(QFile::permissions(mailer::KeyFile()).toInt() & 0x0077, 0);
    }
}

// A password about to cross the network in the clear is warned of, before any mail goes out.
TEST_F(MailerTest, APasswordOverAnUnencryptedConnectionIsWarnedOf) {
    struct Case {
        mailer::Security security;
        const char *account, *password;
        bool warned;
    } cases[] = {
        {mailer::Security::None, "club", "x", true}, {mailer::Security::None, "", "x", false},
        {mailer::Security::None, "club", "", false}, {mailer::Security::StartTls, "club", "x", false},
        {mailer::Security::Tls, "club", "x", false},
    };
    for (const Case& c : cases) {
        mailer::Settings s;
        s.security = c.security;
        s.account = c.account;
        s.password = c.password;
        EXPECT_EQ(!mailer::ClearPasswordWarning(s).isEmpty(), c.warned) << c.account << c.password;
    }
    SmtpListener listener;
    const QString orderFile = writeOrder(false);
    const mailer::RunResult result = mailer::RunOrder(orderFile, serverOn(listener));
    listener.Stop();
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_TRUE(result.warnings[0].contains("en clair"));
    const QByteArray log = readFile(mailer::LogFile(orderFile));
    EXPECT_LT(log.indexOf("en clair"), log.indexOf("Mail envoyé"));
}

TEST_F(MailerTest, AnEmptySenderLeavesNoUserNameForTheProgramsToPropose) {
    mailer::Settings s;
    s.server = "smtp.exemple.fr";
    ASSERT_TRUE(mailer::SaveSettings(s, false));
    registry::Key key;
    ASSERT_EQ(registry::RegOpenKeyEx(registry::HKEY_CURRENT_USER, mailer::CleRegistre, key),
              registry::ERROR_SUCCESS);
    registry::Value v;
    EXPECT_EQ(registry::RegQueryValueEx(key, "UserName", v), registry::ERROR_FILE_NOT_FOUND);
}

// --- The settings window ---

TEST_F(MailerTest, TheSettingsWindowShowsItsCaptionsWhole) {
    // With a stored password, as the box that clears it is then of use.
    mailer::Settings s;
    s.server = "smtp.exemple.fr";
    s.account = "club";
    s.password = "s3cret";
    s.sender = "club@exemple.fr";
    QString error;
    ASSERT_TRUE(mailer::SaveSettings(s, true, &error)) << error.toStdString();
    mailer::SettingsWindow w;
    w.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
}

// An attachment is read only from a regular file (a link to one is followed), within what a mail
// server takes: a pipe or a device under its name hangs nothing, read in a child.
TEST_F(MailerTest, AnAttachmentThatIsNoFileIsToldAndHangsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString pipe = job + "PdfMail/tube.pdf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString big = job + "PdfMail/grand.pdf";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const QString link = job + "PdfMail/lien.pdf";
    ASSERT_TRUE(QFile::link(attachment, link));
    for (const auto& [path, reason] : {std::pair{pipe, "ce n'est pas un fichier ordinaire"},
                                       {QStringLiteral("/dev/zero"), "ce n'est pas un fichier ordinaire"},
                                       {big, "plus de 64 Mo"},
                                       {link, ""}}) {
        SCOPED_TRACE(path.toStdString());
        mailorder::Mail mail;
        mail.Destinataires << mailorder::Recipient{QString(), "a@exemple.fr"};
        mail.PiecesJointes << path;
        EXPECT_EXIT(
            {
                ::alarm(60);
                QString error;
                const bool built =
                    bool(mailer::BuildMessage(mail, "club@exemple.fr", QDateTime::currentDateTime(), &error));
                const bool told = error == "Pièce jointe illisible : " + path + " (" + reason + ")";
                std::_Exit((*reason ? !built && told : built) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// --- The program ---

QString program() {
    const QByteArray bin = qgetenv("VOLYRA_BIN_DIR");
    return bin.isEmpty() ? QStringLiteral(POSTRUNNER3_PATH)
                         : QString::fromLocal8Bit(bin) + QStringLiteral("/PostRunner3");
}

int runProgram(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess p;
    p.start(program(), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::cerr << program().toStdString() << ": " << p.errorString().toStdString() << ' '
                  << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST_F(MailerTest, TheProgramSendsEveryMailOfAnOrderWithItsAttachment) {
    SmtpListener listener;
    // Set up as a user would, the password through the standard input.
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune", "--compte", "club", "--mot-de-passe-stdin"},
                         "s3cret-Pâques\n"),
              0);
    const QString orderFile = writeOrder(true);
    EXPECT_EQ(runProgram({QStringLiteral("\"%1\"").arg(orderFile)}), 0); // the path as the programs quote it
    listener.Stop();

    const auto messages = listener.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].from, "club@exemple.fr");
    EXPECT_EQ(messages[0].recipients, (QStringList{"jean.dupont+expo@exemple.fr", "secretariat@exemple.fr"}));
    EXPECT_EQ(messages[0].user, "club");
    EXPECT_EQ(messages[0].password, "s3cret-Pâques");
    const Part first = parsePart(messages[0].data);
    EXPECT_EQ(decodeWords(first.headers["subject"]), "Confirmation d'inscription – Dupont");
    const QList<Part> parts = partsOf(first);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(parts[0].Decoded()), "Bonjour,\r\n\r\nVoici votre lettre.");
    EXPECT_EQ(parts[1].Decoded(), QByteArray("%PDF-1.4 lettre\x00\x01\xff", 19));
    const Part second = parsePart(messages[1].data);
    EXPECT_EQ(messages[1].recipients, QStringList{"veto@exemple.fr"});
    EXPECT_TRUE(partsOf(second)[0].headers["content-type"].startsWith("text/html"));

    // Both mails went out: the attachment is deleted as the order asked. The log never holds the password.
    EXPECT_FALSE(QFile::exists(attachment));
    const QByteArray log = readFile(mailer::LogFile(orderFile));
    EXPECT_TRUE(log.contains("Mail envoyé à jean.dupont+expo@exemple.fr"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_TRUE(QFile::exists(orderFile));
}

TEST_F(MailerTest, AFailedMailIsReportedAndItsAttachmentKept) {
    SmtpListener listener;
    listener.RejectRecipient("veto@exemple.fr");
    const mailer::RunResult result = mailer::RunOrder(writeOrder(true), serverOn(listener));
    listener.Stop();
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.ExitCode(), 1);
    ASSERT_EQ(listener.Messages().size(), 1u);
    EXPECT_EQ(listener.Messages()[0].recipients.first(), "jean.dupont+expo@exemple.fr");
    EXPECT_TRUE(QFile::exists(attachment)); // the second mail still needs it
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_TRUE(result.errors[0].contains("veto@exemple.fr")) << result.errors[0].toStdString();
}

// What became of each mail is written beside the order for the program that queued it, and the
// user is told which mail failed and why; the order, taken by this run, is never sent again.
TEST_F(MailerTest, EachMailsOutcomeIsWrittenAndAnOrderIsSentOnce) {
    SmtpListener listener;
    listener.RejectRecipient("veto@exemple.fr");
    const QString orderFile = writeOrder(false);
    const mailer::RunResult result = mailer::RunOrder(orderFile, serverOn(listener));
    const auto outcomes = mailorder::ReadOutcomes(orderFile);
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 2);
    EXPECT_TRUE((*outcomes)[0].sent);
    EXPECT_EQ((*outcomes)[0].addresses,
              (QStringList{"jean.dupont+expo@exemple.fr", "secretariat@exemple.fr"}));
    EXPECT_FALSE((*outcomes)[1].sent);
    EXPECT_EQ((*outcomes)[1].addresses, QStringList{"veto@exemple.fr"});
    EXPECT_FALSE((*outcomes)[1].reason.isEmpty());
    const QString told = mailer::FailureText(result);
    EXPECT_TRUE(told.startsWith("1 mail(s) sur 2 n'ont pas été envoyés :")) << told.toStdString();
    EXPECT_TRUE(told.contains("veto@exemple.fr")) << told.toStdString();

    const mailer::RunResult again = mailer::RunOrder(orderFile, serverOn(listener));
    listener.Stop();
    EXPECT_EQ(again.sent + again.failed, 0);
    EXPECT_EQ(again.ExitCode(), 2);
    EXPECT_TRUE(again.errors.value(0).contains("déjà pris en charge")) << again.errors.value(0).toStdString();
    EXPECT_EQ(listener.Messages().size(), 1u);
    EXPECT_EQ(mailorder::ReadOutcomes(orderFile)->size(), 2); // the first run's outcome stands

    // An order taken by someone else before the program starts is not sent at all.
    const QString other = job + "Mail2.XML";
    writeFile(other, order(attachment, false));
    ASSERT_TRUE(mailorder::Claim(other));
    EXPECT_EQ(runProgram({other}), 2);
    EXPECT_FALSE(mailorder::ReadOutcomes(other));
}

TEST_F(MailerTest, WithoutAServerNothingIsSentAndTheProgramSaysWhy) {
    const QString orderFile = writeOrder(true);
    EXPECT_EQ(runProgram({orderFile}), 4);
    EXPECT_TRUE(QFile::exists(attachment));
    EXPECT_TRUE(readFile(mailer::LogFile(orderFile)).contains("Serveur d'envoi non paramétré"));
    // Every mail of it comes back as not sent, with the reason.
    const auto outcomes = mailorder::ReadOutcomes(orderFile);
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 2);
    for (const mailorder::Outcome& o : *outcomes) {
        EXPECT_FALSE(o.sent);
        EXPECT_TRUE(o.reason.startsWith("Serveur d'envoi non paramétré"));
    }
    EXPECT_EQ(runProgram({job + "absent.XML"}), 2);
}

// A server that does not answer: not one mail went out, which the exit code tells apart from a
// partial failure, so that the programs say "none sent".
TEST_F(MailerTest, AServerDownSendsNoMailAndSaysSoByItsExitCode) {
    mailer::Settings settings;
    {
        SmtpListener listener;
        settings = serverOn(listener);
        listener.Stop();
    }
    const mailer::RunResult result = mailer::RunOrder(writeOrder(true), settings);
    EXPECT_EQ(result.sent, 0);
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(result.ExitCode(), 3);
    EXPECT_TRUE(QFile::exists(attachment));
    struct {
        int sent, failed;
        bool read;
        int code;
    } cases[] = {{2, 0, true, 0}, {1, 1, true, 1}, {0, 2, true, 3}, {0, 0, true, 0}, {0, 0, false, 2}};
    for (const auto& c : cases) {
        mailer::RunResult r;
        r.sent = c.sent;
        r.failed = c.failed;
        r.orderRead = c.read;
        EXPECT_EQ(r.ExitCode(), c.code) << c.sent << '/' << c.failed;
    }
}

TEST_F(MailerTest, TheProgramRecordsWhereItIs) {
    ASSERT_EQ(runProgram({"--enregistrer"}), 0);
    registry::Key key;
    ASSERT_EQ(registry::RegOpenKeyEx(registry::HKEY_CURRENT_USER, mailer::CleRegistre, key),
              registry::ERROR_SUCCESS);
    registry::Value v;
    ASSERT_EQ(registry::RegQueryValueEx(key, "Programme", v), registry::ERROR_SUCCESS);
    EXPECT_EQ(QFileInfo(v.text).canonicalFilePath(), QFileInfo(program()).canonicalFilePath());
    ASSERT_EQ(registry::RegQueryValueEx(key, "Version", v), registry::ERROR_SUCCESS);
    EXPECT_TRUE(v.text.startsWith("4.7"));
}

// A failure is said to the user in French, whatever the mail library said; its own text goes to
// the log only.
TEST_F(MailerTest, AFailedDeliveryIsToldInFrenchWithTheTechnicalTextInTheLog) {
    mailer::Settings s;
    s.server = "127.0.0.1";
    s.port = 8025;
    // The mail library's codes: 6 unknown host, 7 no connection, 28 time-out, 35 secure
    // connection, 55 sending, 67 login refused.
    const struct {
        int code;
        long reply, system;
        const char* told;
    } cases[] = {
        {7, 0, ECONNREFUSED, "Le serveur d'envoi 127.0.0.1 refuse la connexion sur le port 8025"},
        {7, 0, ENETUNREACH, "Serveur d'envoi 127.0.0.1 injoignable"},
        {7, 0, ETIMEDOUT, "Le serveur d'envoi 127.0.0.1 ne répond pas : délai dépassé"},
        {6, 0, 0, "Serveur d'envoi 127.0.0.1 injoignable : ce nom est inconnu"},
        {28, 0, 0, "Le serveur d'envoi 127.0.0.1 ne répond pas : délai dépassé"},
        {67, 535, 0, "Authentification refusée par le serveur d'envoi"},
        {55, 535, 0, "Authentification refusée par le serveur d'envoi"},
        {55, 550, 0, "Mail refusé par le serveur d'envoi (réponse 550)"},
        {55, 451, 0, "Mail refusé pour l'instant par le serveur d'envoi (réponse 451)"},
        {55, 0, 0, "La connexion au serveur d'envoi 127.0.0.1 a été coupée"},
        {35, 0, 0, "Connexion sécurisée impossible avec le serveur d'envoi 127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(mailer::FailureReason(c.code, c.reply, c.system, s).startsWith(QString::fromUtf8(c.told)))
            << c.code << ' ' << c.reply << ' '
            << mailer::FailureReason(c.code, c.reply, c.system, s).toStdString();

    mailer::Settings settings;
    {
        SmtpListener listener;
        settings = serverOn(listener);
        listener.Stop();
    }
    const QString orderFile = writeOrder(false);
    const mailer::RunResult result = mailer::RunOrder(orderFile, settings);
    ASSERT_EQ(result.outcomes.size(), 2);
    const QString told =
        QStringLiteral("Le serveur d'envoi 127.0.0.1 refuse la connexion sur le port %1").arg(settings.port);
    const auto outcomes = mailorder::ReadOutcomes(orderFile);
    ASSERT_TRUE(outcomes);
    for (const mailorder::Outcome& o : *outcomes)
        EXPECT_TRUE(o.reason.startsWith(told)) << o.reason.toStdString();
    for (const QString& e : result.errors) EXPECT_FALSE(e.contains("Couldn't")) << e.toStdString();
    const QString log = QString::fromUtf8(readFile(mailer::LogFile(orderFile)));
    EXPECT_TRUE(log.contains(told));
    EXPECT_TRUE(log.contains("Détail technique : ")) << log.toStdString();
    EXPECT_TRUE(log.contains("(code 7,")) << log.toStdString();
}

// An order of three mails, to a, b and c, marked as this build's programs mark their orders, or
// as the previous build wrote them (`appends` false).
QByteArray threeMailOrder(bool appends = true) {
    QByteArray xml = "<?xml version=\"1.0\"?><PostRunner3 Expediteur=\"club@exemple.fr\" Attente=\"0\" "
                     "DeletePJ=\"False\"";
    if (appends)
        xml += QByteArray(" ") + mailorder::AppendsAttribute + "=\"" + mailorder::AppendsValue + "\"";
    xml += ">";
    for (const char* to : {"a@exemple.fr", "b@exemple.fr", "c@exemple.fr"})
        xml += QByteArray(
                   "<Mail Objet=\"x\" BodyHtml=\"False\" AccuseRecep=\"False\"><Texte><Ligne>Bonjour</Ligne>"
                   "</Texte><Destinataires><Destinataire Nom=\"\" Adresse=\"") +
               to + "\"/></Destinataires></Mail>";
    return xml + "</PostRunner3>";
}

// The progress a killed run left of that order: whole, its own, naming its first `sent` mails as sent.
void expectProgress(const QString& orderFile, const QByteArray& xml, int sent) {
    const auto record = mailorder::ReadRecord(orderFile);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->complete);
    EXPECT_TRUE(record->whole);
    EXPECT_FALSE(record->damaged);
    EXPECT_EQ(record->digest, mailorder::OrderDigest(xml));
    ASSERT_EQ(record->mails.size(), sent);
    for (int i = 0; i < sent; ++i) {
        EXPECT_TRUE(record->mails[i].sent);
        EXPECT_EQ(record->mails[i].index, i);
    }
}

// The program is killed in the middle of an order, before its first mail and after it: the
// record it kept as it went names the mails it sent, for this order, and no other run sends the
// order again. While it runs, its hold on the order says so; once killed, it says it ended.
TEST_F(MailerTest, AProgramKilledPartWayLeavesTheRecordOfWhatItSent) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    const QByteArray xml = threeMailOrder();
    for (const int sentBefore : {0, 1}) {
        SCOPED_TRACE(sentBefore);
        const QString orderFile = job + QStringLiteral("Mail%1.XML").arg(sentBefore);
        writeFile(orderFile, xml);
        const int received = int(listener.Messages().size());
        listener.HoldAfter(received + sentBefore);
        QProcess p;
        p.start(program(), {orderFile});
        for (int i = 0; i < 1000 && !listener.Holding(); ++i) QThread::msleep(10);
        ASSERT_TRUE(listener.Holding());
        EXPECT_EQ(mailorder::StateOf(orderFile), mailorder::RunState::Running);
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
        listener.Release();
        EXPECT_EQ(mailorder::StateOf(orderFile), mailorder::RunState::Ended);
        EXPECT_FALSE(QFile::exists(mailorder::OutcomeFile(orderFile)));
        expectProgress(orderFile, xml, sentBefore);
        EXPECT_EQ(int(listener.Messages().size()), received + sentBefore);
        EXPECT_EQ(runProgram({orderFile}), 2);
        EXPECT_EQ(int(listener.Messages().size()), received + sentBefore);
    }
}

// The program with the seam of its hand-over, stopped the n-th time it reaches `step` (its
// process number written to `report`).
QString stoppedProgram() {
    const QByteArray bin = qgetenv("VOLYRA_BIN_DIR");
    return bin.isEmpty() ? QStringLiteral(POSTRUNNER3_STOPS_PATH)
                         : QString::fromLocal8Bit(bin) + QStringLiteral("/PostRunner3_stops");
}

// The program with the seam started on `orderFile`, stopped the `time`-th time it reaches `step`
// and killed there, as a user or a power cut would.
void killAt(const QString& orderFile, const char* step, int time, const QString& report) {
    QFile::remove(report);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POSTRUNNER3_STOP", QStringLiteral("%1:%2:%3").arg(step).arg(time).arg(report));
    p.setProcessEnvironment(env);
    p.start(stoppedProgram(), {orderFile});
    QByteArray pid;
    for (int i = 0; i < 3000 && !pid.endsWith('\n'); ++i) {
        pid = readFile(report);
        if (!pid.endsWith('\n')) QThread::msleep(10);
    }
    ASSERT_TRUE(pid.endsWith('\n'));
    ASSERT_EQ(::kill(pid_t(pid.trimmed().toLongLong()), SIGKILL), 0);
    ASSERT_TRUE(p.waitForFinished(10000));
}

// The program is killed as it records a mail of an order of three: half its progress's append
// written, or the append whole before it is synced. The progress reads whole, as it stood before
// or after that mail, with every mail it names sent; a mail sent is never sent again, and the
// only one that went out unrecorded is the one under way.
TEST_F(MailerTest, AProgramKilledWhileRecordingAMailLosesNoRecordAndResendsNothing) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    const QByteArray xml = threeMailOrder();
    // The progress is made before the first mail (the first "record") and appended to after
    // the first and the second; the third goes into the final record.
    const struct {
        const char* step;
        int time;
        int recorded, sent;
    } stops[] = {{"record", 2, 0, 1}, {"rename", 2, 1, 1}, {"record", 3, 1, 2}, {"rename", 3, 2, 2}};
    const QString report = job + "arret.pid";
    int n = 0;
    for (const auto& stop : stops) {
        SCOPED_TRACE(std::string(stop.step) + " " + std::to_string(stop.time));
        const QString orderFile = job + QStringLiteral("Mail%1.XML").arg(20 + n++);
        writeFile(orderFile, xml);
        const size_t received = listener.Messages().size();
        killAt(orderFile, stop.step, stop.time, report);
        EXPECT_EQ(mailorder::StateOf(orderFile), mailorder::RunState::Ended);
        EXPECT_FALSE(QFile::exists(mailorder::OutcomeFile(orderFile)));
        expectProgress(orderFile, xml, stop.recorded);
        EXPECT_EQ(listener.Messages().size(), received + size_t(stop.sent));
        EXPECT_EQ(runProgram({orderFile}), 2);
        EXPECT_EQ(listener.Messages().size(), received + size_t(stop.sent));
    }
}

// An order without this build's mark comes from the previous build's letters' queue, which reads
// a progress by its own rule (one end, nothing after it): the program killed after K mails, at
// each seam of a mail, leaves a progress that this rule reads whole, undamaged, of the order,
// with the K mails it recorded as sent; this build reads it the same. So the queue puts back
// only the mail under way, never one that went out and was recorded, and none is sent twice.
TEST_F(MailerTest, AProgramKilledOnAnOrderOfThePreviousBuildLeavesAProgressThatBuildReads) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    const QByteArray xml = threeMailOrder(false);
    ASSERT_FALSE(mailorder::ParseOrder(xml)->Appends);
    const struct {
        const char* step;
        int time;
        int recorded, sent;
    } stops[] = {{"send", 1, 0, 1},   {"record", 2, 0, 1}, {"rename", 2, 0, 1}, {"send", 2, 1, 2},
                 {"record", 3, 1, 2}, {"rename", 3, 1, 2}, {"send", 3, 2, 3}};
    const QString report = job + "arret.pid";
    int n = 0;
    for (const auto& stop : stops) {
        SCOPED_TRACE(std::string(stop.step) + " " + std::to_string(stop.time));
        const QString orderFile = job + QStringLiteral("Mail%1.XML").arg(40 + n++);
        writeFile(orderFile, xml);
        const size_t received = listener.Messages().size();
        killAt(orderFile, stop.step, stop.time, report);
        EXPECT_FALSE(QFile::exists(mailorder::OutcomeFile(orderFile)));
        const mailorder::Record previous =
            previousbuild::ReadRecord(readFile(mailorder::ProgressFile(orderFile)), false);
        EXPECT_TRUE(previous.whole);
        EXPECT_FALSE(previous.damaged);
        EXPECT_EQ(previous.digest, mailorder::OrderDigest(xml));
        ASSERT_EQ(previous.mails.size(), stop.recorded);
        for (int i = 0; i < stop.recorded; ++i) {
            EXPECT_TRUE(previous.mails[i].sent);
            EXPECT_EQ(previous.mails[i].index, i);
            EXPECT_EQ(previous.mails[i].addresses, listener.Messages()[received + size_t(i)].recipients);
        }
        expectProgress(orderFile, xml, stop.recorded);
        // Sent and not recorded: the mail under way, at most.
        EXPECT_EQ(listener.Messages().size(), received + size_t(stop.sent));
        EXPECT_LE(stop.sent - stop.recorded, 1);
        EXPECT_EQ(runProgram({orderFile}), 2);
        EXPECT_EQ(listener.Messages().size(), received + size_t(stop.sent));
    }
}

// A record is read within bounds and whole lines only; one of an earlier run (no digest, no
// places) is still read.
TEST_F(MailerTest, ARecordIsReadWithinItsBounds) {
    const QString orderFile = job + "Mail9.XML";
    writeFile(mailorder::OutcomeFile(orderFile), "envoye\ta@exemple.fr\nechec\tb@exemple.fr\trefusé\n");
    auto record = mailorder::ReadRecord(orderFile);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->complete);
    EXPECT_TRUE(record->digest.isEmpty());
    ASSERT_EQ(record->mails.size(), 2);
    EXPECT_EQ(record->mails[1].index, -1);
    EXPECT_EQ(record->mails[1].reason, "refusé");
    writeFile(mailorder::OutcomeFile(orderFile), QByteArray(5 << 20, 'x'));
    EXPECT_FALSE(mailorder::ReadRecord(orderFile));
    EXPECT_FALSE(mailorder::ReadOutcomes(orderFile));
}

// An order whose record, each mail failed with the longest reason kept, would just reach the
// 4 MB its readers read runs, and that record is read back whole, in both forms (appended to
// after each mail, or written whole as the previous build's queue reads it); one byte more and
// the order is refused before its first mail, saying why.
TEST_F(MailerTest, AnOrderIsRunOnlyWhenItsRecordStaysWithinWhatItsReadersRead) {
    const QByteArray digest(64, 'c');
    const int mails = 200;
    for (const bool appends : {true, false}) {
        SCOPED_TRACE(appends);
        mailorder::Order order;
        order.Appends = appends;
        for (int i = 0; i < mails; ++i) {
            mailorder::Mail m;
            m.Destinataires << mailorder::Recipient{{}, QStringLiteral("eleveur%1@exemple.fr").arg(i)};
            m.DestinatairesCC << mailorder::Recipient{{}, QStringLiteral("club@exemple.fr")};
            order.Mails << m;
        }
        // The first address lengthened until the greatest record is the bound itself.
        const qint64 short_ = mailorder::GreatestRecord(order);
        ASSERT_LT(short_, mailorder::MaxRecordSize);
        order.Mails[0].Destinataires[0].Adresse.prepend(QString(mailorder::MaxRecordSize - short_, 'a'));
        ASSERT_EQ(mailorder::GreatestRecord(order), mailorder::MaxRecordSize);
        EXPECT_TRUE(mailorder::RecordFits(order));

        // The longest record the run writes for it: every mail failed, its reason cut.
        QList<mailorder::Outcome> outcomes;
        for (int i = 0; i < mails; ++i)
            outcomes << mailorder::Outcome{false, order.Mails[i].Addresses(), QString(300, 'x'), i};
        const QString orderFile = job + QStringLiteral("Mail%1.XML").arg(appends);
        QString recordFile;
        if (appends) {
            mailorder::Progress progress(orderFile, digest);
            for (int i = 0; i <= mails; ++i) ASSERT_TRUE(progress.Record(outcomes.first(i)));
            recordFile = mailorder::ProgressFile(orderFile);
        } else {
            ASSERT_TRUE(mailorder::WriteRecord(orderFile, {digest, outcomes, true}));
            recordFile = mailorder::OutcomeFile(orderFile);
        }
        EXPECT_EQ(QFileInfo(recordFile).size(), mailorder::MaxRecordSize);
        const auto record = mailorder::ReadRecord(orderFile);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->whole);
        EXPECT_FALSE(record->damaged);
        ASSERT_EQ(record->mails.size(), mails);
        EXPECT_EQ(record->mails[0].reason, QString(197, 'x') + QStringLiteral("…"));
        if (!appends) {
            const mailorder::Record previous = previousbuild::ReadRecord(readFile(recordFile), true);
            EXPECT_TRUE(previous.whole);
            EXPECT_FALSE(previous.damaged);
            EXPECT_EQ(previous.mails.size(), mails);
        }

        order.Mails[0].Destinataires[0].Adresse.prepend(QLatin1Char('a'));
        QString error;
        EXPECT_FALSE(mailorder::RecordFits(order, &error));
        EXPECT_EQ(error, QStringLiteral("le relevé de ses 200 mails pourrait dépasser les 4 Mo que lit le "
                                        "programme qui l'a confié ; envoyez-les en plusieurs fois"));
    }
    // A reason is cut between two characters.
    const QString orderFile = job + "Mail7.XML";
    ASSERT_TRUE(mailorder::WriteRecord(
        orderFile, {digest, {{false, {"a@exemple.fr"}, QString(300, QChar(0xe9)), 0}}, true}));
    const auto record = mailorder::ReadRecord(orderFile);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mails[0].reason, QString(98, QChar(0xe9)) + QStringLiteral("…"));
}

// A record ends with a line that says it is whole: how many mails, final or progress. Cut at a
// line end it reads as not whole; an end that does not answer its lines, or lines after it, mark
// it damaged.
TEST_F(MailerTest, ARecordSaysWhetherItIsWhole) {
    const QString orderFile = job + "Mail8.XML";
    const QByteArray tete = "#ordre\t\t" + QByteArray(64, 'a') + "\n";
    const QByteArray mail = "envoye\ta@exemple.fr\t\t0\n";
    const struct {
        const char* cas;
        QByteArray texte;
        bool whole, damaged;
    } cases[] = {
        {"entier", tete + mail + "#fin\t1\tresultat\n", true, false},
        {"coupé à la fin d'une ligne", tete + mail, false, false},
        {"coupé après l'en-tête", tete, false, false},
        {"fin d'un autre nombre", tete + mail + "#fin\t2\tresultat\n", true, true},
        {"fin d'une progression", tete + mail + "#fin\t1\tencours\n", true, true},
        {"une ligne après la fin", tete + "#fin\t0\tresultat\n" + mail, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cas);
        writeFile(mailorder::OutcomeFile(orderFile), c.texte);
        const auto record = mailorder::ReadRecord(orderFile);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->whole, c.whole);
        EXPECT_EQ(record->damaged, c.damaged);
    }
    // A progress grows by appends, each a mail and a new end: what follows its last end is an
    // append cut short, which it did not record yet; anything else is damage.
    const QByteArray debut = tete + "#fin\t0\tencours\n";
    const QByteArray second = "echec\tb@exemple.fr\trefusé\t1\n";
    const struct {
        const char* cas;
        QByteArray texte;
        bool whole, damaged;
        int mails;
    } progress[] = {
        {"commencée", debut, true, false, 0},
        {"deux ajouts", debut + mail + "#fin\t1\tencours\n" + second + "#fin\t2\tencours\n", true, false, 2},
        {"un ajout coupé après son mail", debut + mail, true, false, 0},
        {"un ajout coupé dans sa fin", debut + mail + "#fin\t1", true, false, 0},
        {"un ajout coupé dans son mail", debut + "envoye\ta@exe", true, false, 0},
        {"deux mails sans fin", debut + mail + second, false, true, 2},
        {"une fin d'un autre nombre", debut + mail + "#fin\t2\tencours\n", true, true, 1},
        {"coupée à la fin d'une ligne, sans fin", tete + mail, false, false, 1},
    };
    for (const auto& c : progress) {
        SCOPED_TRACE(c.cas);
        QFile::remove(mailorder::OutcomeFile(orderFile));
        writeFile(mailorder::ProgressFile(orderFile), c.texte);
        const auto record = mailorder::ReadRecord(orderFile);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->complete);
        EXPECT_EQ(record->whole, c.whole);
        EXPECT_EQ(record->damaged, c.damaged);
        EXPECT_EQ(record->mails.size(), c.mails);
    }
    // As the run writes them.
    for (const bool complete : {true, false}) {
        QFile::remove(mailorder::OutcomeFile(orderFile));
        ASSERT_TRUE(mailorder::WriteRecord(
            orderFile, {QByteArray(64, 'b'), {{true, {"a@exemple.fr"}, {}, 0}}, complete}));
        const auto record = mailorder::ReadRecord(orderFile);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->whole);
        EXPECT_FALSE(record->damaged);
        EXPECT_EQ(record->complete, complete);
    }
}

// A child's run of the program, ended by a kill when it outlasts any run: false then.
bool runs(const QStringList& args, int* code) {
    QProcess p;
    p.start(program(), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

// An order nesting sixty thousand levels, one of a hundred thousand attributes in UTF-16, one
// declaring a document type or one whose record would pass what its queue reads: the program
// refuses it (exit code 2, the reason in its log), sends nothing, takes nothing, and the order
// stays as it was.
TEST_F(MailerTest, AHostileOrderIsRefusedByTheProgramAndKeptAsItWas) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    std::vector<Hostile> orders = hostileOrders();
    orders.push_back({"an order nesting sixty thousand levels",
                      "<?xml version=\"1.0\"?><PostRunner3><Mail Objet=\"x\"><Texte><Ligne>" +
                          QByteArray("<b>").repeated(60000) + QByteArray("</b>").repeated(60000) +
                          "</Ligne></Texte><Destinataires><Destinataire Nom=\"\" Adresse=\"a@exemple.fr\"/>"
                          "</Destinataires></Mail></PostRunner3>",
                      "imbrication de plus de", 0});
    // Each mail well formed, but too many for a record its queue reads.
    QByteArray many = "<?xml version=\"1.0\"?><PostRunner3 Expediteur=\"club@exemple.fr\">";
    for (int i = 0; i < 20000; ++i)
        many +=
            "<Mail Objet=\"x\"><Texte><Ligne>Bonjour</Ligne></Texte><Destinataires><Destinataire Nom=\"\" "
            "Adresse=\"eleveur" +
            QByteArray::number(i) + "@exemple.fr\"/></Destinataires></Mail>";
    orders.push_back(
        {"an order of 20 000 mails", many + "</PostRunner3>", "Ordre de mail refusé : le relevé de ses", 0});
    int n = 0;
    for (const auto& c : orders) {
        SCOPED_TRACE(c.what);
        const QString orderFile = job + QStringLiteral("Mail20266414071%1.XML").arg(n++);
        writeFile(orderFile, c.xml);
        int code = 0;
        ASSERT_TRUE(runs({orderFile}, &code));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(readFile(orderFile), c.xml);
        EXPECT_FALSE(QFileInfo::exists(mailorder::ClaimFile(orderFile)));
        EXPECT_TRUE(
            QString::fromUtf8(readFile(mailer::LogFile(orderFile))).contains(QString::fromUtf8(c.reason)));
    }
    listener.Stop();
    EXPECT_TRUE(listener.Messages().empty());
}

// An order that strays from Unicode (a lone surrogate, a code unit past U+10FFFF, an ill-formed
// UTF-8 sequence), in every encoding an order may come in, is refused by the program where it
// strays, before any of it is read: not the mail of 33 attributes after it, which a reader that
// took the stray for "?" would read; nothing is sent or taken, and the order stays as it was.
TEST_F(MailerTest, AnOrderStrayingFromUnicodeIsRefusedByTheProgramWhereItStrays) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    QString after = QStringLiteral("><Mail");
    for (int i = 0; i < 33; ++i) after += QStringLiteral(" a%1=\"\"").arg(i);
    after += QStringLiteral("/></PostRunner3>");
    int n = 0;
    for (const strays::Stray& s : strays::Cases()) {
        SCOPED_TRACE(s.what);
        const QByteArray xml = strays::Around(
            s, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PostRunner3>\n<?p "), after);
        const QString orderFile = job + QStringLiteral("Mail2026641408%1.XML").arg(n++);
        writeFile(orderFile, xml);
        int code = 0;
        ASSERT_TRUE(runs({orderFile}, &code));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(readFile(orderFile), xml);
        EXPECT_FALSE(QFileInfo::exists(mailorder::ClaimFile(orderFile)));
        const QString log = QString::fromUtf8(readFile(mailer::LogFile(orderFile)));
        EXPECT_TRUE(log.endsWith(
            QStringLiteral("Ordre de mail refusé : %1 (ligne 2, colonne 5)\n").arg(strays::Reason())))
            << log.right(200).toStdString();
        QFile::remove(mailer::LogFile(orderFile));
    }
    listener.Stop();
    EXPECT_TRUE(listener.Messages().empty());
}

// Whatever stands under the names the program reads and writes (the order, its final record,
// its progress, the log) that is not a regular file of its own is never followed nor written
// through, and a pipe hangs nothing: the program ends, and a link's target stays as it was. A
// file far beyond its bound (sparse, nothing written) is not read. The run is a child process,
// so a regression is a failure, not a hang.
TEST_F(MailerTest, WhatStandsUnderTheProgramsNamesIsNeitherFollowedNorHangsIt) {
    SmtpListener listener;
    ASSERT_EQ(runProgram({"--serveur", "127.0.0.1", "--port", QString::number(listener.Port()), "--securite",
                          "Aucune"}),
              0);
    const std::vector<std::pair<const char*, std::function<QString(const QString&)>>> names{
        {"the order", [](const QString& o) { return o; }},
        {"the final record", mailorder::OutcomeFile},
        {"the progress", mailorder::ProgressFile},
        {"the log", mailer::LogFile}};
    int n = 0;
    for (const auto& [label, nameOf] : names) {
        for (std::size_t k = 0; k <= planted::Cases().size(); ++k) {
            const bool sparse = k == planted::Cases().size();
            SCOPED_TRACE(std::string(label) + ", " +
                         (sparse ? "a sparse file of 3 GB" : planted::Cases()[k].label));
            // A folder of its own for each, the log's name included.
            const QString orderFile = home.folder(QStringLiteral("Job%1").arg(++n)) + "Mail1.XML";
            const QString name = nameOf(orderFile);
            if (name != orderFile) writeFile(orderFile, order(attachment, false));
            const QString outside = home.path() + QStringLiteral("/outside%1").arg(n);
            std::optional<planted::Plant> plant;
            if (sparse) {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
                ASSERT_TRUE(f.resize(qint64(3) << 30));
            } else {
                plant.emplace(planted::Cases()[k].kind, name, outside);
                ASSERT_TRUE(plant->Made());
            }
            const size_t before = listener.Messages().size();
            int code = -2;
            ASSERT_TRUE(runs({orderFile}, &code));
            // Another name of a file is that file, which holds no order.
            const bool orderRead = name != orderFile;
            EXPECT_EQ(code, orderRead ? 0 : 2);
            EXPECT_EQ(listener.Messages().size(), before + (orderRead ? 2 : 0));
            if (plant) {
                // The order and the log are never written; a record is put in place over the name
                // itself, whatever stood there (a folder refuses it).
                if (name == orderFile || name == mailer::LogFile(orderFile)) {
                    EXPECT_EQ(plant->Done(), QString());
                }
                const QByteArray target = QFile::encodeName(outside + "/target");
                struct stat st {};
                const bool kept = planted::Cases()[k].kind == planted::Kind::DanglingLink
                                      ? ::lstat(target.constData(), &st) != 0
                                      : planted::Cases()[k].kind != planted::Kind::LinkToFile ||
                                            readFile(outside + "/target") == planted::kBytes;
                EXPECT_TRUE(kept);
            }
        }
    }
    listener.Stop();
}

// The readers of an order and of its records, run in a child, each on what may stand under its
// name: a pipe, a link, a folder or a file beyond its bound is not read, and hangs nothing.
TEST(MailOrder, TheReadersReadNothingButRegularFilesWithinTheirBounds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool record : {false, true}) {
        for (std::size_t k = 0; k <= planted::Cases().size(); ++k) {
            const bool sparse = k == planted::Cases().size();
            if (!sparse && planted::Cases()[k].kind == planted::Kind::HardLink) continue; // a regular file
            SCOPED_TRACE(std::string(record ? "record, " : "order, ") +
                         (sparse ? "a sparse file of 3 GB" : planted::Cases()[k].label));
            IsolatedHome home;
            const QString orderFile = home.folder("Job") + "Mail1.XML";
            const QString name = record ? mailorder::OutcomeFile(orderFile) : orderFile;
            std::optional<planted::Plant> plant;
            if (sparse) {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_TRUE(f.resize(qint64(3) << 30));
            } else {
                plant.emplace(planted::Cases()[k].kind, name, home.path() + "/outside");
                ASSERT_TRUE(plant->Made());
            }
            EXPECT_EXIT(
                {
                    ::alarm(60);
                    QString error;
                    const bool read = record ? bool(mailorder::ReadRecord(orderFile))
                                             : bool(mailorder::ReadOrder(orderFile, &error));
                    std::_Exit(!read && (record || error.startsWith("Ordre de mail refusé")) ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "");
            if (plant) {
                EXPECT_EQ(plant->Done(), QString());
            }
            EXPECT_EQ(mailorder::StandingOf(name),
                      sparse ? mailorder::Standing::File : mailorder::Standing::Other);
        }
    }
}

} // namespace
