// The send window: nothing scanned before "OK", each file matched and moved by the scan, the
// send and close buttons held during a scan, the queue kept across openings and a failed
// hand-off that leaves it waiting.
#include "app/letters/envoi.h"
#include "app/letters/frmsenddoc.h"
#include "core/app/etat.h"
#include "core/app/liens.h"
#include "core/app/pdf.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/baseregistre.h"
#include "core/common/postrunner.h"
#include "core/common/tests/sans_serveur.h"
#include "core/testkit/fixture.h"
#include "core/testkit/graines.h"
#include "platform/mailer/mailorder.h"
#include "platform/mailer/tests/smtp_listener.h"
#include "platform/registry/registry.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/work_lock.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace VolyraLetters;

namespace {

class EnvoiDocuments : public testkit::ShowOuverte {
protected:
    QString dossier;
    void SetUp() override {
        ShowOuverte::SetUp();
        dossier = ModPdfCreator::DossierPdfMail();
        ASSERT_TRUE(QDir().mkpath(dossier));
        testkit::AjouteEleveur(db, {.code = 3, .nom = "DUPONT"});
        sql("UPDATE Eleveur SET Mail = 'dupont@club.fr' WHERE CodeEle = 3");
        ModVOLYRA::NomAssociation = "Club Avicole";
    }
    void TearDown() override {
        ModPostRunner2::PgmPostRunner = "AUCUN";
        ShowOuverte::TearDown();
    }
    // What the stand-in of the mail program does with an order.
    enum class Issue { Envoye, Echec };
    // The mail program: `executable` false makes one that cannot be started. It takes the order
    // as the real one does (a lock held while it runs), notes each attachment it was handed in `remis()`, and
    // writes each mail's outcome beside the order.
    void programme(bool executable, Issue issue = Issue::Envoye) {
        const QString p = home.folder("bin") + "/PostRunner3";
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray resultat =
            issue == Issue::Envoye ? "envoye\\t\\1\\t" : "echec\\t\\1\\tServeur injoignable";
        f.write("#!/bin/sh\n"
                "o=\"$1\"\n"
                // Takes the order already locked, and holds the lock while it runs.
                "t=\"$o.pris.$$.tmp\"; exec 9> \"$t\"; flock -x 9 || exit 2\n"
                "ln \"$t\" \"$o.pris\" 2>/dev/null || { rm -f \"$t\"; exit 2; }; rm -f \"$t\"\n"
                "sed -n 's|.*<PJ>\\(.*\\)</PJ>.*|\\1|p' \"$o\" >> '" +
                remisChemin().toUtf8() +
                "'\n"
                // The record as the mail program writes it: the order's digest, each mail's index.
                "{ printf '#ordre\\t\\t%s\\n' \"$(sha256sum \"$o\" | cut -c1-64)\"; "
                "sed -n 's|.*Adresse=\"\\([^\"]*\\)\".*|" +
                resultat +
                "|p' \"$o\" | awk '{ print $0 \"\\t\" NR - 1 }'; } > \"$o.tmp\" && mv \"$o.tmp\" "
                "\"$o.resultat\"\n");
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
        registry::Key cle;
        ASSERT_TRUE(
            BaseDeRegistre::CreeCleRegistre(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(), cle));
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(),
                                           "Programme", p);
    }
    void pdf(const QString& nom) {
        QFile f(QDir(dossier).filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    bool dans(const char* sous, const QString& nom) {
        return QFile::exists(QDir(dossier).filePath(QString::fromLatin1(sous) + "/" + nom));
    }
    int queued() { return NombreAttente(ModVOLYRA::DbTravail); }
    QString remisChemin() const { return home.path() + "/remis.txt"; }
    // The attachments handed to the mail program so far, by file name.
    QStringList remis() const {
        QFile f(remisChemin());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList r;
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            r << QFileInfo(l).fileName();
        return r;
    }
    // The mail program runs on its own: waits until it has written the outcome of the last order.
    static void attendsResultat() {
        for (int i = 0; i < 500 && !QFile::exists(ModPostRunner2::FichierOrdre + ".resultat"); ++i)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(ModPostRunner2::FichierOrdre + ".resultat"));
    }
    QStringList fichiers(const char* sous) const {
        return QDir(QDir(dossier).filePath(QString::fromLatin1(sous))).entryList(QDir::Files);
    }
    // The window opened again, as the user does; what it told at its opening.
    QStringList rouvre(std::unique_ptr<frmSendDoc>& w) {
        w.reset();
        dialogs = {};
        w.reset(frmSendDoc::Cree("Confirmation"));
        return dialogs.Texts();
    }
    // "Envoi Mail" answered Yes, until the mail program has said what it did; the next opening
    // finds nothing left waiting.
    void envoieTout(std::unique_ptr<frmSendDoc>& w) {
        dialogs.Answer(ui::vbYes);
        w->CmdEnvoi->click();
        attendsResultat();
        rouvre(w);
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(fichiers("Attente"), QStringList());
    }
    // The message of the mails that were not sent and wait again; empty when none was told.
    static QString nonEnvoyes(const QStringList& textes) {
        for (const QString& t : textes)
            if (t.startsWith("Des mails n'ont pas été envoyés par PostRunner3")) return t;
        return {};
    }
    // The mail program set to send to `serveur`, as its settings window stores it.
    static void regleServeur(const SmtpListener& serveur) {
        QProcess reglage;
        reglage.start(
            QStringLiteral(POSTRUNNER3_PATH),
            {"--serveur", "127.0.0.1", "--port", QString::number(serveur.Port()), "--securite", "Aucune"});
        ASSERT_TRUE(reglage.waitForFinished(60000));
        ASSERT_EQ(reglage.exitCode(), 0) << reglage.readAllStandardError().toStdString();
    }
    static QStringList lignes(const QListWidget* l) {
        QStringList r;
        for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
        return r;
    }
};

TEST_F(EnvoiDocuments, WithoutTheMailProgramNoWindowIsMade) {
    EXPECT_EQ(frmSendDoc::Cree("Confirmation"), nullptr);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(EnvoiDocuments, TheCaptionsShowWhole) {
    programme(true);
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    ASSERT_TRUE(w);
    w->show();
    for (QWidget* c : std::initializer_list<QWidget*>{w->ChkTempo, w->HsTempo, w->LblChemin, w->List1,
                                                      w->Label4, w->List2})
        c->show();
    EXPECT_EQ(ui::test::LegendesCoupees(w.get(), {w->LblChemin}), QStringList());
    EXPECT_EQ(w->windowTitle(), "Envoi Document par Mail");
}

TEST_F(EnvoiDocuments, TheKindOfTheOpenerGivesItsOptionAndItsTexts) {
    programme(true);
    struct Cas {
        QString document;
        int option;
        QString nomDocument;
    };
    const Cas cas[] = {{"Confirmation", 0, "Confirmation"},
                       {"LettreRetour", 1, "LettreRetour"},
                       {"LDSV", 2, "LDSV"},
                       {"Autre", 2, "LDSV"}};
    ModVOLYRA::EcritTables("PM", "MAIL_OBJE1", "Retour de |Nom", 0, true);
    for (const Cas& c : cas) {
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree(c.document));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->OptType[c.option]->isChecked()) << c.document.toStdString();
        EXPECT_EQ(w->NomDocument, c.nomDocument);
        EXPECT_EQ(w->TxtObjet->text(), c.option == 1 ? "Retour de |Nom" : ObjetDefaut);
        EXPECT_EQ(w->TxtTexte->toPlainText(), TexteDefaut().replace("\r\n", "\n"));
        EXPECT_FALSE(w->TexteModifie);
        EXPECT_FALSE(w->CmdEnvoi->isEnabled());
    }
}

TEST_F(EnvoiDocuments, TheScanStartsOnlyAfterOkAndMovesEachFile) {
    programme(true);
    testkit::AjouteEleveur(db, {.code = 4, .nom = "MARTIN"}); // no address
    sql("INSERT INTO SerVet (CodeDep, Nom, Mail) VALUES ('01', 'DDPP', 'ddpp01@club.fr')");
    struct Cas {
        QString document, fichier;
        const char* dossier;
        QString ligne;
    };
    const Cas cas[] = {
        {"Confirmation", "Confirmation_DUPONT.pdf", "Attente",
         "DUPONT dupont@club.fr Confirmation_DUPONT.pdf"},
        {"Confirmation", "Confirmation_1_DUPONT.pdf", "Attente",
         "DUPONT dupont@club.fr Confirmation_1_DUPONT.pdf"},
        {"Confirmation", "Confirmation_INCONNU.pdf", "Erreur",
         "Nom non trouvé pour fichier Confirmation_INCONNU.pdf"},
        {"Confirmation", "Confirmation_MARTIN.pdf", "NoMail", "Mauvaise adresse MARTIN "},
        {"LDSV", "LDSV_01.pdf", "Attente", "01 ddpp01@club.fr LDSV_01.pdf"},
        {"LDSV", "LDSV_02.pdf", "Erreur", "Nom non trouvé pour fichier LDSV_02.pdf"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier.toStdString());
        pdf(c.fichier);
        pdf("LettreRetour_DUPONT.pdf"); // another kind: left where it is
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree(c.document));
        ASSERT_TRUE(w);
        w->show();
        EXPECT_TRUE(QFile::exists(QDir(dossier).filePath(c.fichier)));
        w->OKButton->click();
        EXPECT_TRUE(dans(c.dossier, c.fichier));
        EXPECT_FALSE(QFile::exists(QDir(dossier).filePath(c.fichier)));
        EXPECT_TRUE(QFile::exists(QDir(dossier).filePath("LettreRetour_DUPONT.pdf")));
        EXPECT_TRUE(lignes(w->List2).contains(c.ligne)) << lignes(w->List2).join("|").toStdString();
        const bool attente = QString(c.dossier) == "Attente";
        EXPECT_EQ(w->CmdEnvoi->isEnabled(), attente);
        EXPECT_EQ(w->List2->isVisible(), attente);
        EXPECT_FALSE(w->TxtObjet->isEnabled());
        EXPECT_FALSE(w->OKButton->isEnabled());
        w->reject();
        ModVOLYRA::OuvreFichierTravail();
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
    }
}

TEST_F(EnvoiDocuments, ABreedersSubjectAndTextTakeHisName) {
    programme(true);
    pdf("Confirmation_DUPONT.pdf");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    w->TxtObjet->setText("Pour |Nom de |Asso");
    w->OKButton->click();
    EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT Objet FROM EnvoiMail").toString(),
              "Pour DUPONT de Club Avicole");
    // The changed subject is kept for the next opening.
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "MAIL_OBJET", 0, "").toString(), "Pour |Nom de |Asso");
}

// A save of the texts (a change of kind with something typed, or OK) writes only what was typed
// since the load, over the rows as loaded: another station's text is kept (told when this one was
// typed too), and a text left as loaded keeps its bytes, whatever its line ends.
TEST_F(EnvoiDocuments, TheTextsWriteOnlyWhatWasTypedAndKeepAnUntouchedTextByteForByte) {
    const QString ecart = "Modifié sur un autre poste depuis son chargement :\r\n";
    const struct Cas {
        const char* nom;
        const char* texte;      // MAIL_TEXTE as stored before the window loads it
        const char* autreObjet; // the other station's subject, nullptr: none
        const char* autreTexte; // the other station's text, nullptr: none
        bool parOk;             // saved by OK, else by a change of kind
        const char *objetStocke, *texteStocke;
        QString message;
    } cas[] = {
        {"CR LF", "Bonjour\r\nci-joint", nullptr, nullptr, false, "Objet ici", "Bonjour\r\nci-joint", ""},
        {"mixed", "Bonjour\r\nci-joint\nvotre\r\n", nullptr, nullptr, false, "Objet ici",
         "Bonjour\r\nci-joint\nvotre\r\n", ""},
        {"a lone CR, by OK", "Bonjour\rci-joint", nullptr, nullptr, true, "Objet ici", "Bonjour\rci-joint",
         ""},
        {"the text changed there", "Bonjour", nullptr, "Texte là-bas", false, "Objet ici", "Texte là-bas",
         ""},
        {"the text changed there, by OK", "Bonjour", nullptr, "Texte là-bas", true, "Objet ici",
         "Texte là-bas", ""},
        {"the subject changed there and here", "Bonjour", "Objet là-bas", nullptr, false, "Objet là-bas",
         "Bonjour",
         ecart + "Envoi Document par Mail, Objet : Objet là-bas gardé, Objet ici saisi ici non enregistré"},
    };
    programme(true);
    const auto stocke = [&](const char* arg) {
        return db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'PM' AND Arg = ?", {arg}).toString();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg IN ('MAIL_OBJET', 'MAIL_TEXTE', 'MAIL_DESTI')");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'MAIL_OBJET', 'Objet', 0, -1), "
            "('PM', 'MAIL_TEXTE', ?, 0, -1), ('PM', 'MAIL_DESTI', 'club@exemple.fr\r\n', 0, -1)",
            {QString::fromUtf8(c.texte)});
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
        ASSERT_TRUE(w);
        autrePoste([&] {
            if (c.autreObjet)
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'MAIL_OBJET'",
                                      {QString::fromUtf8(c.autreObjet)}, dao::dbFailOnError);
            if (c.autreTexte)
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'MAIL_TEXTE'",
                                      {QString::fromUtf8(c.autreTexte)}, dao::dbFailOnError);
        });
        w->TxtObjet->setText("Objet ici");
        const qsizetype avant = dialogs.Texts().size();
        if (c.parOk)
            w->OKButton->click();
        else
            w->OptType[1]->click();
        EXPECT_EQ(stocke("MAIL_OBJET"), QString::fromUtf8(c.objetStocke));
        EXPECT_EQ(stocke("MAIL_TEXTE"), QString::fromUtf8(c.texteStocke));
        EXPECT_EQ(stocke("MAIL_DESTI"), "club@exemple.fr\r\n");
        EXPECT_EQ(dialogs.Texts().mid(avant), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        w->reject();
        w.reset();
        ModVOLYRA::OuvreFichierTravail();
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
    }
}

// The default texts name the addressee and the association: a veterinary service's mail says
// the service's own name, whether found by its département or by its country.
TEST_F(EnvoiDocuments, AServicesSubjectAndTextTakeItsName) {
    programme(true);
    sql("INSERT INTO SerVet (CodeDep, Nom, Mail, Pays) VALUES ('01', 'DDPP de l''Ain', 'ddpp01@club.fr', "
        "'France')");
    sql("INSERT INTO SerVet (CodeDep, Nom, Mail, Pays) VALUES ('B1', 'AFSCA', 'afsca@club.be', 'Belgique')");
    pdf("LDSV_01.pdf");
    pdf("LDSV_00_Belgique.pdf");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("LDSV"));
    w->OKButton->click();
    ASSERT_EQ(queued(), 2);
    struct Cas {
        QString adresse, nom;
    };
    for (const Cas& c : {Cas{"ddpp01@club.fr", "DDPP de l'Ain"}, Cas{"afsca@club.be", "AFSCA"}}) {
        const QString objet =
            ModVOLYRA::DbTravail.Scalar("SELECT Objet FROM EnvoiMail WHERE Adresse = ?", {c.adresse})
                .toString();
        const QString texte =
            ModVOLYRA::DbTravail.Scalar("SELECT Texte FROM EnvoiMail WHERE Adresse = ?", {c.adresse})
                .toString();
        EXPECT_EQ(objet, "Document pour notre Exposition " + c.nom);
        EXPECT_TRUE(texte.startsWith("Bonjour " + c.nom + "\n")) << texte.toStdString();
        EXPECT_TRUE(texte.contains("l'exposition de Club Avicole")) << texte.toStdString();
        EXPECT_FALSE(texte.contains('|')) << texte.toStdString();
    }
    // The list still names the service by what the file was matched on.
    EXPECT_TRUE(lignes(w->List2).contains("01 ddpp01@club.fr LDSV_01.pdf"));
}

TEST_F(EnvoiDocuments, SendingAndClosingWaitForTheScan) {
    programme(true);
    pdf("Confirmation_DUPONT.pdf");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    w->show();
    bool envoi = true, fermer = true, ouverte = false;
    QTimer::singleShot(0, w.get(), [&] {
        envoi = w->CmdEnvoi->isEnabled();
        fermer = w->CancelButton->isEnabled();
        w->reject();
        ouverte = w->isVisible();
    });
    w->OKButton->click();
    EXPECT_FALSE(envoi);
    EXPECT_FALSE(fermer);
    EXPECT_TRUE(ouverte);
    EXPECT_TRUE(w->CancelButton->isEnabled());
    EXPECT_TRUE(w->CmdEnvoi->isEnabled());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(EnvoiDocuments, ASentQueueGoesToEnvoyeAndAFailedOneStaysWaiting) {
    for (const bool remisOk : {true, false}) {
        SCOPED_TRACE(remisOk);
        programme(remisOk);
        pdf("Confirmation_DUPONT.pdf");
        NoteCle("Confirmation", "DUPONT", "3"); // the key recorded beside the letter
        dialogs = {};
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
        w->show();
        w->ChkTempo->setChecked(true);
        w->HsTempo->setValue(60);
        w->OKButton->click();
        ASSERT_EQ(queued(), 1);
        dialogs.Answer(ui::vbYes);
        w->CmdEnvoi->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->ChkTempo->text(), "Temporisation envoi 60s");
        EXPECT_FALSE(ModPostRunner2::OrdreEnAttente());
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail()); // the window closed what it opened
        EXPECT_EQ(queued(), remisOk ? 0 : 1);
        EXPECT_EQ(dans("Envoye", "Confirmation_DUPONT.pdf"), remisOk);
        EXPECT_EQ(dialogs.Texts().contains("Erreur Appel PostRunner3"), !remisOk);
        if (remisOk) {
            QFile ordre(ModPostRunner2::FichierOrdre);
            ASSERT_TRUE(ordre.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(ordre.readAll());
            EXPECT_TRUE(xml.contains("dupont@club.fr"));
            EXPECT_TRUE(xml.contains("Bonjour DUPONT"));
            EXPECT_TRUE(xml.contains("60"));
            attendsResultat();
            // The next opening reads what the program sent: the document and its key leave
            // "Attente", and nothing is said to wait.
            ModVOLYRA::FermeFichierTravail();
            dialogs = {};
            w.reset(frmSendDoc::Cree("Confirmation"));
            EXPECT_EQ(fichiers("Attente"), QStringList());
            EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join("|").toStdString();
            EXPECT_EQ(remis(), QStringList{"Confirmation_DUPONT.pdf"});
        } else {
            // The order that could not be started is taken back: no later run can send it.
            EXPECT_TRUE(QFile::exists(ModPostRunner2::FichierOrdre + ".pris"));
            EXPECT_TRUE(dans("Attente", "Confirmation_DUPONT.pdf"));
        }
        w.reset();
        ModVOLYRA::FermeFichierTravail();
    }
}

// The closing writes the sending delay back only where it was changed here since the load:
// another station's delay (a child process, between the opening and the closing) is kept when
// nothing was changed here, also once the queue's showing has brought the hidden slider to 0, and
// kept and told when the delay was changed here too.
TEST_F(EnvoiDocuments, TheClosingKeepsAnotherStationsDelay) {
    programme(true);
    const struct Cas {
        const char* nom;
        bool coche;     // the delay box ticked as stored
        int autre, ici; // the other station's delay, the one set here; -1: none
        bool fichier;   // a document queued by OK
        bool decoche;   // the user unticks the box once the queue shows it
        int stocke;
        bool onStocke;
        QString message;
    } cas[] = {
        {"nothing changed here", true, 9, -1, false, false, 9, true, ""},
        {"changed here", true, -1, 60, false, false, 60, true, ""},
        {"changed here and there", true, 9, 60, false, false, 9, true,
         "Modifié sur un autre poste depuis son chargement :\r\nEnvoi Document par Mail, Temporisation "
         "envoi : 9 gardé, 60 saisi ici non enregistré"},
        {"unticked, a document queued", false, 9, -1, true, false, 9, false, ""},
        // Unticked as loaded and left so: the delay stored stays, as the mass mail reads it.
        {"unticked, nothing changed anywhere", false, -1, -1, true, false, 5, false, ""},
        // Unticking sets no delay of the user's: the other station's stands, and nothing is told.
        {"unticked here, set there", true, 9, -1, true, true, 9, false, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg = 'MAIL_TEMPO'");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'MAIL_TEMPO', 'club@exemple.fr', "
            "5, ?)",
            {c.coche});
        if (c.fichier) pdf("Confirmation_DUPONT.pdf");
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
        ASSERT_TRUE(w);
        w->show();
        ASSERT_EQ(w->ChkTempo->isChecked(), c.coche);
        if (c.autre >= 0)
            autrePoste([&c] {
                ModVOLYRA::Db.Execute("UPDATE Tables SET Nbr = ? WHERE Pos = 'PM' AND Arg = 'MAIL_TEMPO'",
                                      {c.autre}, dao::dbFailOnError);
            });
        if (c.ici >= 0) w->HsTempo->setValue(c.ici);
        if (c.fichier) {
            w->OKButton->click();
            ASSERT_EQ(queued(), 1);
            ASSERT_TRUE(w->ChkTempo->isVisibleTo(w.get()));
            if (c.decoche) w->ChkTempo->click();
            ASSERT_EQ(w->HsTempo->value(), 0); // brought in line with the unticked box
        }
        const qsizetype avant = dialogs.Texts().size();
        w->CancelButton->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(db.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'PM' AND Arg = 'MAIL_TEMPO'").toInt(),
                  c.stocke);
        EXPECT_EQ(db.Scalar("SELECT \"On\" FROM Tables WHERE Pos = 'PM' AND Arg = 'MAIL_TEMPO'").toBool(),
                  c.onStocke);
        EXPECT_EQ(dialogs.Texts().mid(avant), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        w.reset();
    }
}

// The mail server cannot be reached: the user is told which mail was not sent and why, and its
// document waits again in the queue, to go with the next send.
TEST_F(EnvoiDocuments, AFailedDeliveryIsToldAndItsDocumentsWaitAgain) {
    programme(true, Issue::Echec);
    pdf("Confirmation_DUPONT.pdf");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    w->OKButton->click();
    dialogs.Answer(ui::vbYes);
    w->CmdEnvoi->click();
    attendsResultat();
    const QStringList textes = rouvre(w);
    EXPECT_TRUE(nonEnvoyes(textes).contains("dupont@club.fr (Confirmation_DUPONT.pdf) : Serveur injoignable"))
        << textes.join("|").toStdString();
    EXPECT_TRUE(textes.contains("Il reste des mails en attente de départ"));
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(dans("Attente", "Confirmation_DUPONT.pdf"));
    EXPECT_FALSE(dans("Envoye", "Confirmation_DUPONT.pdf"));
    EXPECT_EQ(lignes(w->List2), QStringList{"dupont@club.fr Confirmation_DUPONT.pdf"});

    // Sent again once the server answers; told only once.
    programme(true);
    dialogs = {};
    dialogs.Answer(ui::vbYes);
    w->CmdEnvoi->click();
    attendsResultat();
    w.reset();
    w.reset(frmSendDoc::Cree("Confirmation"));
    EXPECT_FALSE(dialogs.Texts().join("|").contains("Serveur injoignable"));
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(fichiers("Attente"), QStringList());
    EXPECT_EQ(remis(), QStringList({"Confirmation_DUPONT.pdf", "Confirmation_DUPONT.pdf"}));
}

// No sender server set: the mail program, started without waiting, ends with 4; once it has, the
// user is offered its settings (the program started with no argument on "Oui"), as on the route
// that waits for it, and the window answered meanwhile.
TEST_F(EnvoiDocuments, WithoutAServerTheMailProgramsSettingsAreOffered) {
    const QString p = home.folder("bin") + "/PostRunner3";
    const QString appels = home.path() + "/appels";
    ASSERT_TRUE(standin::MailSansServeur(p, appels));
    registry::Key cle;
    ASSERT_TRUE(
        BaseDeRegistre::CreeCleRegistre(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(), cle));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(),
                                       "Programme", p);
    pdf("LettreRetour_DUPONT.pdf");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("LettreRetour"));
    ASSERT_TRUE(w);
    w->show();
    w->OKButton->click();
    ASSERT_EQ(queued(), 1);
    dialogs.Answer(ui::vbYes).Answer(ui::vbYes);
    w->CmdEnvoi->click();
    const auto offre = [&] {
        for (const QString& t : dialogs.Texts())
            if (t.endsWith("Voulez-vous ouvrir les paramètres de PostRunner3 ?")) return t;
        return QString();
    };
    QDeadlineTimer limite(60000);
    while (offre().isEmpty() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(offre().startsWith("Aucun mail n'a été envoyé : le serveur d'envoi de PostRunner3 n'est pas "
                                   "paramétré."))
        << dialogs.Texts().join("|").toStdString();
    EXPECT_TRUE(offre().contains("dupont@club.fr"));
    EXPECT_EQ(dialogs.Unanswered(), 0);
    QStringList vus;
    while ((vus = standin::Appels(appels)).size() < 2 && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(vus, QStringList({"1", "0"}));
    // Nothing was sent: the document waits for the next send.
    rouvre(w);
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(dans("Attente", "LettreRetour_DUPONT.pdf"));
}

// A copy that cannot be made stops the send before anything is handed over: no mail is left in
// the pending order, nothing stays in "Envoye", and the next send mails each address once.
TEST_F(EnvoiDocuments, ASendStoppedPartWayLeavesNoMailForTheNextOne) {
    programme(true);
    ASSERT_TRUE(ModPostRunner2::InitPgmMail(false));
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    for (const char* sous : {"Attente", "Envoye"}) ASSERT_TRUE(QDir().mkpath(dossier + sous));
    pdf("Attente/Confirmation_A.pdf");
    pdf("Attente/Confirmation_B.pdf");
    Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", "Confirmation_A.pdf", "O", "T");
    Ajoute_Attente(ModVOLYRA::DbTravail, "b@club.fr", "Confirmation_B.pdf", "O", "T");
    // A folder in the way of the second copy.
    ASSERT_TRUE(QDir().mkpath(dossier + "Envoye/Confirmation_B.pdf/plein"));
    const Envoi e{"expo@club.fr", 0, false};
    EXPECT_THROW(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, e), std::runtime_error);
    EXPECT_FALSE(ModPostRunner2::OrdreEnAttente());
    EXPECT_FALSE(dans("Envoye", "Confirmation_A.pdf"));
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(remis(), QStringList());
    ASSERT_TRUE(QDir(dossier + "Envoye/Confirmation_B.pdf").removeRecursively());
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, e));
    attendsResultat();
    QFile ordre(ModPostRunner2::FichierOrdre);
    ASSERT_TRUE(ordre.open(QIODevice::ReadOnly));
    const QByteArray xml = ordre.readAll();
    EXPECT_EQ(xml.count("a@club.fr"), 1);
    EXPECT_EQ(xml.count("b@club.fr"), 1);
    EXPECT_EQ(remis(), QStringList({"Confirmation_A.pdf", "Confirmation_B.pdf"}));
}

// The station is stopped at each step of a send: after the copies, once the rows are marked as
// handed over but before the mail program starts, and once it has started. Whatever the step,
// each document is handed to the mail program exactly once, and none is left behind.
TEST_F(EnvoiDocuments, AStationStoppedAtAnyStepOfASendHandsEachDocumentOverOnce) {
    programme(true);
    ASSERT_TRUE(ModPostRunner2::InitPgmMail(false));
    const QStringList documents{"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"};
    for (const char* etape : {"copies", "remis", "lance"}) {
        SCOPED_TRACE(etape);
        QFile::remove(remisChemin());
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
        for (const char* sous : {"Attente", "Envoye"}) {
            QDir(dossier + sous).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dossier + sous));
        }
        for (const QString& d : documents) pdf("Attente/" + d);
        Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", documents[0], "O", "T");
        Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", documents[1], "O", "T");
        Ajoute_Attente(ModVOLYRA::DbTravail, "b@club.fr", documents[2], "O", "T");
        ModVOLYRA::FermeFichierTravail();
        const Envoi e{"expo@club.fr", 0, false};
        const std::string arret = etape;
        autrePoste([&] {
            ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
            PointEnvoi = [&](const char* p) {
                if (arret == p) ::_exit(0); // killed here: nothing after runs
            };
            EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, e);
            ADD_FAILURE() << "not stopped";
        });
        // The station starts again: the mail program may outlive it, so an order under way is
        // waited for until its outcome is read; then what waits is sent.
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        for (int i = 0; i < 500; ++i) {
            RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
            const bool enCours =
                ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt() > queued();
            if (!enCours) break;
            QThread::msleep(20);
        }
        if (queued() > 0) {
            ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, e));
            attendsResultat();
            RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
        }
        QStringList r = remis();
        r.sort();
        EXPECT_EQ(r, documents);
        EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 0);
        EXPECT_EQ(fichiers("Attente"), QStringList());
        EXPECT_EQ(fichiers("Envoye"), documents);
        ModVOLYRA::FermeFichierTravail();
    }
}

// The delay box unticked at one opening and ticked again at the next, the slider moved from where
// the box shows it: what the window showed at its closing is what the next opening shows, and a
// send made without moving the slider hands the mail program that delay between its mails.
TEST_F(EnvoiDocuments, TheDelayTickedAfterAnUntickIsTheOneShownAndSent) {
    programme(true);
    testkit::AjouteEleveur(db, {.code = 4, .nom = "MARTIN"});
    sql("UPDATE Eleveur SET Mail = 'martin@club.fr' WHERE CodeEle = 4");
    pdf("Confirmation_DUPONT.pdf");
    pdf("Confirmation_MARTIN.pdf");
    sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg = 'MAIL_TEMPO'");
    sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'MAIL_TEMPO', 'club@exemple.fr', 60, "
        "?)",
        {true});
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    w->show();
    w->OKButton->click();
    ASSERT_EQ(queued(), 2);
    ASSERT_TRUE(w->ChkTempo->isVisibleTo(w.get()));
    ASSERT_TRUE(w->ChkTempo->isChecked());
    EXPECT_EQ(w->HsTempo->value(), 60);
    w->ChkTempo->click(); // unticked
    w->CancelButton->click();
    ASSERT_FALSE(w->isVisible());
    // No delay, as the other windows that read the row take it.
    EXPECT_FALSE(ligne(path, "PM", "MAIL_TEMPO", "On").toBool());
    EXPECT_EQ(ligne(path, "PM", "MAIL_TEMPO", "Nbr").toInt(), 0);

    // The mails wait: the next opening shows the box, unticked, as closed.
    rouvre(w);
    w->show();
    ASSERT_TRUE(w->ChkTempo->isVisibleTo(w.get()));
    EXPECT_FALSE(w->ChkTempo->isChecked());
    w->ChkTempo->click(); // ticked: the slider shows where it stands
    ASSERT_TRUE(w->HsTempo->isVisibleTo(w.get()));
    const int vu = w->HsTempo->value();
    w->HsTempo->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(w->HsTempo->value(), vu + 30);
    EXPECT_EQ(w->ChkTempo->text(), "Temporisation envoi " + QString::number(vu + 30) + "s");
    w->CancelButton->click();
    EXPECT_TRUE(ligne(path, "PM", "MAIL_TEMPO", "On").toBool());
    EXPECT_EQ(ligne(path, "PM", "MAIL_TEMPO", "Nbr").toInt(), vu + 30);

    rouvre(w);
    w->show();
    EXPECT_TRUE(w->ChkTempo->isChecked());
    EXPECT_TRUE(w->HsTempo->isVisibleTo(w.get()));
    EXPECT_EQ(w->HsTempo->value(), vu + 30);
    dialogs.Answer(ui::vbYes);
    w->CmdEnvoi->click();
    QString erreur;
    const std::optional<mailorder::Order> ordre = mailorder::ReadOrder(ModPostRunner2::FichierOrdre, &erreur);
    ASSERT_TRUE(ordre) << erreur.toStdString();
    EXPECT_EQ(ordre->Mails.size(), 2);
    EXPECT_EQ(ordre->Attente, vu + 30);
    attendsResultat();
}

TEST_F(EnvoiDocuments, MailsLeftWaitingAreListedAtTheNextOpening) {
    programme(true);
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    ASSERT_TRUE(QDir().mkpath(dossier + "Attente"));
    pdf("Attente/Confirmation_A.pdf");
    Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", "Confirmation_A.pdf", "O", "T");
    Ajoute_Attente(ModVOLYRA::DbTravail, "b@club.fr", "Confirmation_PERDU.pdf", "O", "T");
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    EXPECT_EQ(lignes(w->List2), QStringList{"a@club.fr Confirmation_A.pdf"});
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(w->CmdEnvoi->isEnabled());
    EXPECT_TRUE(dialogs.Texts().contains("Il reste des mails en attente de départ"));
    // Nothing is scanned before "OK": the waiting queue can be sent at once.
    EXPECT_FALSE(w->Timer1->isActive());
}

TEST_F(EnvoiDocuments, TheVeterinaryWindowHandsItsLettersToIt) {
    ModVOLYRA::LiensVeterinaire().EnvoiDocuments = {};
    VolyraLetters::EnregistreFenetres([](const QString&, ModVOLYRA::Fabrique) {});
    EXPECT_TRUE(static_cast<bool>(ModVOLYRA::LiensVeterinaire().EnvoiDocuments));
    ModVOLYRA::LiensVeterinaire().EnvoiDocuments = {};
}

// Documents queued before the work database's layout changed: the upgrade keeps them, the next
// opening lists them and the send mails them.
TEST_F(EnvoiDocuments, DocumentsQueuedInAnOlderWorkFileAreStillSent) {
    programme(true);
    {
        dao::Database travail = schema::CreateDatabase(ModVOLYRA::CheminTravail(), schema::WorkDatabase());
        travail.DeleteField("EnvoiMail", "Ordre");
        travail.SetProperty("VersionBd", 12);
        for (const char* f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"})
            travail.Execute("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES "
                            "('2026-12-01 10:00:00', ?, ?, 'O', 'T')",
                            {QString(f).mid(13, 1).toLower() + "@club.fr", QString(f)}, dao::dbFailOnError);
    }
    ASSERT_TRUE(QDir().mkpath(dossier + "Attente"));
    for (const char* f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"})
        pdf(QString("Attente/") + f);
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(dialogs.Texts().contains("Il reste des mails en attente de départ"));
    EXPECT_EQ(lignes(w->List2), QStringList({"a@club.fr Confirmation_A.pdf", "b@club.fr Confirmation_B.pdf",
                                             "c@club.fr Confirmation_C.pdf"}));
    envoieTout(w);
    EXPECT_EQ(remis(), QStringList({"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"}));
}

// The station is killed while it reads what the mail program sent, once the queue is written and
// before the sent documents leave "Attente": the next reading removes them (with their keys), and
// leaves a document that no order sent, or one made after the order that sent its namesake.
TEST_F(EnvoiDocuments, AStationKilledWhileReadingAnOutcomeLeavesNoSentDocumentWaiting) {
    programme(true);
    ASSERT_TRUE(ModPostRunner2::InitPgmMail(false));
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    for (const char* sous : {"Attente", "Envoye"}) ASSERT_TRUE(QDir().mkpath(dossier + sous));
    const QStringList documents{"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"};
    for (const QString& d : documents) pdf("Attente/" + d);
    pdf("Attente/Confirmation_A.pdf.cle");
    pdf("Attente/Confirmation_Z.pdf"); // no row names it, no order carried it
    Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", documents[0], "O", "T");
    Ajoute_Attente(ModVOLYRA::DbTravail, "a@club.fr", documents[1], "O", "T");
    Ajoute_Attente(ModVOLYRA::DbTravail, "b@club.fr", documents[2], "O", "T");
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {"expo@club.fr", 0, false}));
    attendsResultat();
    ModVOLYRA::FermeFichierTravail();
    autrePoste([&] {
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        PointEnvoi = [](const char* p) {
            if (QByteArray(p) == "rapproche") ::_exit(0); // killed here: nothing after runs
        };
        RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
        ADD_FAILURE() << "not stopped";
    });
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    // What the kill left: the queue is empty, the sent documents are still there.
    EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(), 0);
    EXPECT_EQ(fichiers("Attente").size(), 5);
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier), QStringList());
    EXPECT_EQ(fichiers("Attente"), QStringList{"Confirmation_Z.pdf"});
    EXPECT_EQ(fichiers("Envoye"), documents);
    // A new letter of a sent one's name, made after that order: not taken for the sent one.
    pdf("Attente/Confirmation_B.pdf");
    QFile nouveau(QDir(dossier).filePath("Attente/Confirmation_B.pdf"));
    ASSERT_TRUE(nouveau.open(QIODevice::ReadWrite));
    ASSERT_TRUE(nouveau.setFileTime(QFileInfo(ModPostRunner2::FichierOrdre).lastModified().addSecs(10),
                                    QFileDevice::FileModificationTime));
    nouveau.close();
    EXPECT_EQ(RetireEnvoyesRestes(ModVOLYRA::DbTravail, dossier), 0);
    EXPECT_EQ(fichiers("Attente"), QStringList({"Confirmation_B.pdf", "Confirmation_Z.pdf"}));
    QStringList r = remis();
    r.sort();
    EXPECT_EQ(r, documents);
}

// The mail program itself is killed in the middle of an order, after its first mail and during
// its second. The documents of the first leave the queue; the others wait again, the user is told
// which, and that the one under way may arrive twice; the next send mails them. No document is
// lost, and only the one under way could go twice.
TEST_F(EnvoiDocuments, TheMailProgramKilledPartWayPutsBackWhatItDidNotSend) {
    SmtpListener serveur;
    ASSERT_NO_FATAL_FAILURE(regleServeur(serveur));
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    ASSERT_TRUE(QDir().mkpath(dossier + "Attente"));
    const QStringList documents{"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"};
    for (const QString& d : documents) {
        pdf("Attente/" + d);
        Ajoute_Attente(ModVOLYRA::DbTravail, d.mid(13, 1).toLower() + "@club.fr", d, "O", "T");
    }
    ModVOLYRA::FermeFichierTravail();
    serveur.HoldAfter(1);
    std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
    ASSERT_TRUE(w);
    dialogs.Answer(ui::vbYes);
    w->CmdEnvoi->click();
    for (int i = 0; i < 1000 && !serveur.Holding(); ++i) QThread::msleep(10);
    ASSERT_TRUE(serveur.Holding());
    const QString ordre = ModPostRunner2::FichierOrdre;

    // Under way: its documents are left alone, and said to be with it.
    EXPECT_EQ(rouvre(w),
              QStringList{"Des mails sont encore confiés à PostRunner3, dont l'envoi n'est pas terminé ; "
                          "ce qu'il en advient sera dit à la prochaine ouverture :\r\n"
                          "a@club.fr (Confirmation_A.pdf)\r\nb@club.fr (Confirmation_B.pdf)\r\n"
                          "c@club.fr (Confirmation_C.pdf)"});

    QFile prise(mailorder::ClaimFile(ordre));
    ASSERT_TRUE(prise.open(QIODevice::ReadOnly));
    const pid_t programme = pid_t(prise.readLine().trimmed().toLongLong());
    ASSERT_GT(programme, 0);
    ASSERT_EQ(::kill(programme, SIGKILL), 0);
    for (int i = 0; i < 1000 && mailorder::StateOf(ordre) != mailorder::RunState::Ended; ++i)
        QThread::msleep(10);
    ASSERT_EQ(mailorder::StateOf(ordre), mailorder::RunState::Ended);
    serveur.Release();

    const QStringList textes = rouvre(w);
    const QString dit = nonEnvoyes(textes);
    EXPECT_TRUE(dit.contains("b@club.fr (Confirmation_B.pdf) : PostRunner3 arrêté pendant cet envoi : ce "
                             "mail a pu partir et peut être reçu deux fois"))
        << textes.join("|").toStdString();
    EXPECT_TRUE(dit.contains("c@club.fr (Confirmation_C.pdf) : PostRunner3 arrêté avant cet envoi"));
    EXPECT_FALSE(dit.contains("a@club.fr"));
    EXPECT_TRUE(textes.contains("Il reste des mails en attente de départ"));
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(fichiers("Attente"), QStringList({"Confirmation_B.pdf", "Confirmation_C.pdf"}));

    dialogs = {};
    envoieTout(w);
    QMap<QString, int> recus;
    for (const SmtpListener::Received& m : serveur.Messages()) ++recus[m.recipients.join(",")];
    EXPECT_EQ(recus.value("a@club.fr"), 1);
    EXPECT_GE(recus.value("b@club.fr"), 1);
    EXPECT_LE(recus.value("b@club.fr"), 2);
    EXPECT_EQ(recus.value("c@club.fr"), 1);
}

// The mail program is stopped at each step of its hand-over, at several mails of an order (its
// claim taken, a mail tried, a record half written, a record whole before its rename, the final
// record in place before the progress goes), then killed. The opening while it is still there says
// which documents it holds; the opening after it says of each document that it went, or tells
// it and puts it back; the next send mails what is left, and only a mail told as perhaps gone
// arrives twice.
TEST_F(EnvoiDocuments, TheMailProgramKilledAtAnyStepOfItsHandOverLosesNoDocument) {
    SmtpListener serveur;
    ASSERT_NO_FATAL_FAILURE(regleServeur(serveur));
    registry::Key cle;
    ASSERT_TRUE(
        BaseDeRegistre::CreeCleRegistre(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(), cle));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, ModPostRunner2::CleRegistrePostRunner(),
                                       "Programme", QStringLiteral(POSTRUNNER3_STOPS_PATH));
    const QString rapport = home.path() + "/arret.pid";
    const QStringList documents{"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"};
    const auto adresse = [](const QString& d) { return d.mid(13, 1).toLower() + "@club.fr"; };
    // Three mails: the records are written before the first mail, after each and finally.
    const struct {
        const char* etape;
        int fois;
    } arrets[] = {{"claim", 1}, {"record", 1}, {"rename", 1}, {"send", 1},   {"record", 2}, {"rename", 2},
                  {"send", 2},  {"rename", 3}, {"send", 3},   {"record", 4}, {"rename", 4}, {"removal", 1}};
    pid_t arrete = 0;
    const auto tue = qScopeGuard([&] {
        qunsetenv("POSTRUNNER3_STOP");
        if (arrete > 0) ::kill(arrete, SIGKILL);
    });
    for (const auto& a : arrets) {
        const std::string cas = std::string(a.etape) + " " + std::to_string(a.fois);
        SCOPED_TRACE(cas);
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
        for (const char* sous : {"Attente", "Envoye"}) {
            QDir(dossier + sous).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dossier + sous));
        }
        for (const QString& d : documents) {
            pdf("Attente/" + d);
            Ajoute_Attente(ModVOLYRA::DbTravail, adresse(d), d, "O", "T");
        }
        ModVOLYRA::FermeFichierTravail();
        const size_t avant = serveur.Messages().size();
        QFile::remove(rapport);
        qputenv("POSTRUNNER3_STOP",
                QByteArray(a.etape) + ':' + QByteArray::number(a.fois) + ':' + QFile::encodeName(rapport));
        std::unique_ptr<frmSendDoc> w(frmSendDoc::Cree("Confirmation"));
        ASSERT_TRUE(w);
        dialogs = {};
        dialogs.Answer(ui::vbYes);
        w->CmdEnvoi->click();
        qunsetenv("POSTRUNNER3_STOP");
        QFile f(rapport);
        for (int i = 0; i < 3000 && !f.open(QIODevice::ReadOnly); ++i) QThread::msleep(10);
        ASSERT_TRUE(f.isOpen());
        QByteArray pid = f.readAll();
        for (int i = 0; i < 3000 && !pid.endsWith('\n'); ++i) {
            QThread::msleep(10);
            f.seek(0);
            pid = f.readAll();
        }
        arrete = pid_t(pid.trimmed().toLongLong());
        ASSERT_GT(arrete, 0);
        const QString ordre = ModPostRunner2::FichierOrdre;

        // Stopped at that step: what it holds is said, none is left unsaid.
        const QStringList pendant = rouvre(w);
        if (!QFile::exists(mailorder::OutcomeFile(ordre))) {
            QString dit;
            for (const QString& t : pendant)
                if (t.startsWith("Des mails sont encore confiés à PostRunner3")) dit = t;
            for (const QString& d : documents)
                EXPECT_TRUE(dit.contains(adresse(d) + " (" + d + ")")) << pendant.join("|").toStdString();
        }

        ASSERT_EQ(::kill(arrete, SIGKILL), 0);
        for (int i = 0; i < 3000 && mailorder::StateOf(ordre) == mailorder::RunState::Running; ++i)
            QThread::msleep(10);
        ASSERT_NE(mailorder::StateOf(ordre), mailorder::RunState::Running);
        arrete = 0;

        // Killed: each document went, or is told and waits again; what waits is listed.
        const QStringList apres = rouvre(w);
        const QString dit = nonEnvoyes(apres);
        QMap<QString, int> recus;
        for (size_t m = avant; m < serveur.Messages().size(); ++m)
            ++recus[serveur.Messages()[m].recipients.join(",")];
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        QStringList peutEtreParti;
        for (const QString& d : documents) {
            const bool enFile =
                ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail WHERE Fichier = ?", {d}).toInt() >
                0;
            QString raison;
            for (const QString& l : dit.split("\r\n"))
                if (l.startsWith(adresse(d) + " (" + d + ") : ")) raison = l;
            if (enFile) {
                EXPECT_FALSE(raison.isEmpty()) << d.toStdString() << " " << apres.join("|").toStdString();
                EXPECT_TRUE(lignes(w->List2).contains(adresse(d) + " " + d));
            } else {
                EXPECT_EQ(recus.value(adresse(d)), 1) << d.toStdString();
            }
            if (raison.endsWith("peut être reçu deux fois")) peutEtreParti << d;
        }
        EXPECT_EQ(apres.contains("Il reste des mails en attente de départ"), queued() > 0);
        // Nothing half made is left beside the order: a record before its rename, a claim's second name.
        const QFileInfo o(ordre);
        EXPECT_EQ(o.absoluteDir().entryList({o.fileName() + ".*.*"}, QDir::Files | QDir::Hidden),
                  QStringList());

        // The next send mails what waits; a mail arrives twice only when it was told it might.
        if (queued() > 0) {
            dialogs = {};
            envoieTout(w);
        }
        recus.clear();
        for (size_t m = avant; m < serveur.Messages().size(); ++m)
            ++recus[serveur.Messages()[m].recipients.join(",")];
        for (const QString& d : documents)
            EXPECT_EQ(recus.value(adresse(d)),
                      peutEtreParti.contains(d) && recus.value(adresse(d)) == 2 ? 2 : 1)
                << d.toStdString();
        ModVOLYRA::FermeFichierTravail();
    }
}

} // namespace
