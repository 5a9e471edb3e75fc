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
#include "core/testkit/fixture.h"
#include "core/testkit/graines.h"
#include "platform/registry/registry.h"
#include "platform/ui/tests/legendes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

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
    // The mail program: `executable` false makes one that cannot be started.
    void programme(bool executable) {
        const QString p = home.folder("bin") + "/PostRunner3";
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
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
    for (const bool remis : {true, false}) {
        SCOPED_TRACE(remis);
        programme(remis);
        pdf("Confirmation_DUPONT.pdf");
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
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail()); // the window closed what it opened
        EXPECT_EQ(queued(), remis ? 0 : 1);
        EXPECT_EQ(dans("Attente", "Confirmation_DUPONT.pdf"), !remis);
        EXPECT_EQ(dans("Envoye", "Confirmation_DUPONT.pdf"), remis);
        EXPECT_EQ(dialogs.Texts().contains("Erreur Appel PostRunner3"), !remis);
        if (remis) {
            QFile ordre(ModPostRunner2::FichierOrdre);
            ASSERT_TRUE(ordre.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(ordre.readAll());
            EXPECT_TRUE(xml.contains("dupont@club.fr"));
            EXPECT_TRUE(xml.contains("Bonjour DUPONT"));
            EXPECT_TRUE(xml.contains("60"));
        }
        ModVOLYRA::FermeFichierTravail();
    }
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

} // namespace
