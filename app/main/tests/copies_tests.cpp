// The main window's copies of the show while another station writes: the copy page, the backup
// wizard's two backups and the folder wizard's copy and move, each driven through its window.
#include "app/main/basefichier.h"
#include "app/main/frmasstcopie.h"
#include "app/main/frmparametrage.h"
#include "app/main/volyra.h"
#include "core/app/etat.h"
#include "core/app/ouverture.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "core/testkit/graines.h"
#include "platform/dao/dao.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ModVOLYRA;

#ifdef POSTE_ECRIVAIN
namespace {

constexpr int kEleveurs = 2000;

// Another station, in its own process (tests/poste_ecrivain.cpp).
class Poste {
public:
    Poste(const char* mode, const QString& base) {
        p_.start(QStringLiteral(POSTE_ECRIVAIN), {QString::fromLatin1(mode), base});
    }
    ~Poste() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.kill();
        p_.waitForFinished(-1);
    }
    // The next line it says; empty once it has ended.
    QString ligne() {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(60000) && p_.state() == QProcess::NotRunning) break;
        if (!p_.canReadLine()) return {};
        const QString l = QString::fromUtf8(p_.readLine()).trimmed();
        if (l.toInt() > 0) dernier_ = l.toInt();
        return l;
    }
    // Stops it, whatever its end: the last number it was told is stored, and its error output.
    int arrete(QByteArray* erreurs) {
        p_.write("fin\n");
        p_.closeWriteChannel();
        p_.waitForFinished(-1);
        for (const QByteArray& l : p_.readAllStandardOutput().split('\n'))
            if (l.trimmed().toInt() > 0) dernier_ = l.trimmed().toInt();
        *erreurs = p_.readAllStandardError();
        return dernier_;
    }
    // Waits for a commit numbered above `n`; its number, 0 when the station ended first.
    int commitApres(int n) {
        for (QString l; !(l = ligne()).isEmpty();)
            if (l.toInt() > n) return l.toInt();
        return 0;
    }
    // Tells the station to stop, and whether it ended well.
    bool fin() {
        p_.write("fin\n");
        p_.closeWriteChannel();
        p_.waitForFinished(-1);
        const QByteArray erreurs = p_.readAllStandardError();
        if (!erreurs.isEmpty()) ADD_FAILURE() << erreurs.toStdString();
        return p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }
    // Killed, as a station whose computer goes off.
    void tue() {
        p_.kill();
        p_.waitForFinished(-1);
    }

private:
    QProcess p_;
    int dernier_ = 0;
};

// The commit numbers that the rows and the counter of a copy hold: one moment gives one number.
QString Moment(const QString& copie, int* numero = nullptr) {
    try {
        dao::Database db = dao::DBEngine::OpenDatabase(copie, false, true);
        QSet<qint64> numeros;
        dao::Recordset rs = db.OpenRecordset("SELECT DISTINCT Memo FROM Eleveur");
        for (; !rs.Eof(); rs.MoveNext()) numeros.insert(rs.Value(0).toString().toLongLong());
        const qint64 compteur =
            db.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toLongLong();
        const long lignes = db.Scalar("SELECT COUNT(*) FROM Eleveur").toLongLong();
        if (numero) *numero = static_cast<int>(compteur);
        if (numeros.size() == 1 && numeros.contains(compteur) && lignes == kEleveurs) return {};
        QStringList vus;
        for (qint64 n : std::as_const(numeros)) vus << QString::number(n);
        return QStringLiteral("%1 rows of the commits %2, counter %3")
            .arg(lignes)
            .arg(vus.join(' '))
            .arg(compteur);
    } catch (const dao::Error& e) {
        return QStringLiteral("unreadable copy: %1 %2").arg(e.Number()).arg(e.Description());
    }
}

class CopieEnEcriture : public testkit::VolyraTest {
protected:
    std::unique_ptr<VOLYRA> w;
    QString base;
    QString lastPlace_; // where the show was moved last

    CopieEnEcriture() { fenetreFactice = false; }
    void SetUp() override {
        testkit::VolyraTest::SetUp();
        base = nouvelleBase();
        {
            dao::Database db = dao::DBEngine::OpenDatabase(base);
            dao::Transaction t(db);
            for (int i = 1; i <= kEleveurs; ++i) testkit::AjouteEleveur(db, {.code = i});
            db.Execute("UPDATE Eleveur SET Memo = printf('%0800d', 0)", {}, dao::dbFailOnError);
            t.Commit();
        }
        ecritLigne(base, "N°", "ELEVEUR", "Dernier code", 0, false);
        Principale = nullptr;
        w = std::make_unique<VOLYRA>();
        NomBase = base;
        Init_Files();
        w->EtatAvecFichier();
        ASSERT_TRUE(BaseOuverte);
    }
    void TearDown() override {
        FermeBase();
        w.reset();
        testkit::VolyraTest::TearDown();
    }

    // The database closed as "Fermer Base de Donnée" closes it, the folder wizard shown, and the
    // show opened again afterwards, as the File menu's "Dossiers" does; `erreur` answers an error,
    // `existant` is the choice for a file that the destination holds already.
    void assistantDossiers(const QString& destination, int action, int erreur = 0, int existant = 2) {
        FermeBase();
        BaseOuverte = false;
        w->EtatSansFichier();
        const QString docs = MonDossierVoly;
        {
            frmParametrage p;
            p.CmdNext_Click();
            dialogs.AnswerText(destination);
            if (erreur) dialogs.Answer(erreur);
            p.CmdAutre_Click(1);
            p.CmdNext_Click();
            p.OptAction[action]->setChecked(true);
            p.OptExist[existant]->setChecked(true);
            p.OKButton_Click();
        }
        MonDossierVoly = docs;
        NomBase = base;
        Init_Files();
        w->EtatAvecFichier();
    }

    // Each way the user copies the show from the main window, as the user goes: the copy `n` made,
    // its path.
    struct Route {
        const char* nom;
        bool termine; // says "Copie terminée"
        std::function<QString(CopieEnEcriture&, int)> copie;
    };
    static std::vector<Route> routes() {
        return {
            {"copy page", true,
             [](CopieEnEcriture& t, int n) {
                 const QString dossier = t.home.folder("cle");
                 t.w->Dir1->setText(dossier);
                 t.w->Dir1_Change();
                 t.w->OptCopie[1]->click();
                 t.w->TxtBdNom->setText(QString("Copie%1.mdb").arg(n));
                 t.w->CmdCopie->click();
                 return dossier + QString("Copie%1.mdb").arg(n);
             }},
            {"wizard, under a new name", true,
             [](CopieEnEcriture& t, int n) {
                 FrmAsstCopie a(t.w.get(), !BaseOuverte);
                 a.OptDest[0]->click();
                 a.OptSave[1]->click();
                 a.TxtNom->setText(QString("Sauve%1.mdb").arg(n));
                 a.CmdOk2_Click();
                 return ElementDossier + QString("Sauve%1.mdb").arg(n);
             }},
            {"wizard, into another folder", true,
             [](CopieEnEcriture& t, int n) {
                 FrmAsstCopie a(t.w.get(), !BaseOuverte);
                 a.OptDest[0]->click();
                 a.OptSave[2]->click();
                 const QString dossier = t.home.folder(QString("usb%1").arg(n));
                 a.Dir1->setText(dossier);
                 a.CmdOk4_Click();
                 return dossier + QFileInfo(t.base).fileName();
             }},
            {"folder wizard, copying", false,
             [](CopieEnEcriture& t, int n) {
                 const QString dossier = t.home.folder(QString("docs%1").arg(n));
                 t.assistantDossiers(dossier, 1);
                 return dossier + QFileInfo(t.base).fileName();
             }},
        };
    }

    // No half file and no temporary file in the folder of a copy.
    static QStringList temporaires(const QString& copie) {
        return QDir(QFileInfo(copie).path())
            .entryList({"*.volyra-*"}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(CopieEnEcriture, EveryCopyHoldsOneMomentOfTheShowWhileAnotherStationCommits) {
    for (const Route& r : routes()) {
        SCOPED_TRACE(r.nom);
        Poste autre("ecrit", base);
        int dernier = autre.commitApres(0);
        ASSERT_GT(dernier, 0);
        for (int n = 0; n < 8; ++n) {
            dialogs.Clear();
            const QString copie = r.copie(*this, n);
            EXPECT_EQ(dialogs.Texts().filter("Copie terminée").size(), r.termine ? 1 : 0)
                << dialogs.Texts().join('|').toStdString();
            EXPECT_EQ(Moment(copie), QString()) << n;
            EXPECT_EQ(temporaires(copie), QStringList());
            EXPECT_TRUE(BaseOuverte);
            EXPECT_EQ(NomBase, base);
            // The next copy meets other commits than this one.
            dernier = autre.commitApres(dernier);
            ASSERT_GT(dernier, 0);
        }
        EXPECT_TRUE(autre.fin());
    }
}

// The backup wizard as the user goes: choosing the kind of backup stays on that page (moving on at
// once put "Lancer" where "Suivant" was); a target that is the file copied itself, the show in its
// own folder or a backup restored onto itself, is told first, with no question about replacing
// it, and nothing is closed or copied.
TEST_F(CopieEnEcriture, TheWizardStaysOnTheChoiceAndRefusesACopyOntoItselfBeforeAnyQuestion) {
    const auto bouton = [](QWidget* page, const char* nom) {
        auto* b = page->findChild<QPushButton*>(nom);
        EXPECT_NE(b, nullptr) << nom;
        return b;
    };
    const QString identique = "Copie impossible source et cible sont identique\r\n";
    {
        SCOPED_TRACE("backup into the show's own folder, the folder of the last backup");
        APIINI::WriteINIString(SectionIni, "CheminSauvegarde", ElementDossier, FichierIni);
        FrmAsstCopie a(w.get(), !BaseOuverte);
        a.show();
        a.OptDest[0]->click();
        ASSERT_TRUE(a.Frame[1]->isVisible());
        for (const int choix : {2, 1, 2}) {
            a.OptSave[choix]->click();
            EXPECT_TRUE(a.Frame[1]->isVisible()) << choix;
        }
        bouton(a.Frame[1], "CmdNext1")->click();
        ASSERT_TRUE(a.Frame[4]->isVisible());
        const QString cible = ModFonction::AjouteBackslash(a.Dir1->text()) + QFileInfo(base).fileName();
        dialogs.Clear();
        bouton(a.Frame[4], "CmdOk4")->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{identique + base + "\r\n" + cible});
        EXPECT_TRUE(a.isVisible());
        EXPECT_TRUE(BaseOuverte);
        EXPECT_EQ(NomBase, base);
    }
    {
        SCOPED_TRACE("restore of a backup that lies in the documents folder");
        const QString sauvegarde = ModFonction::AjouteBackslash(MonDossierVoly) + "Sauvegarde.mdb";
        ASSERT_TRUE(QFile::copy(base, sauvegarde));
        FrmAsstCopie a(w.get(), !BaseOuverte);
        a.show();
        a.OptDest[1]->click();
        ASSERT_TRUE(a.Frame[5]->isVisible());
        a.Dir2->setText(MonDossierVoly);
        bouton(a.Frame[5], "CmdNext5")->click();
        ASSERT_TRUE(a.Frame[6]->isVisible());
        const QList<QListWidgetItem*> fichiers = a.File1->findItems("Sauvegarde.mdb", Qt::MatchExactly);
        ASSERT_EQ(fichiers.size(), 1);
        a.File1->setCurrentItem(fichiers[0]);
        a.File1_Click();
        dialogs.Clear();
        a.CmdOk6->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{identique + sauvegarde + "\r\n" + sauvegarde});
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(NomBase, base);
    }
}

// This station's own connection plays back the journal of a station stopped mid-commit when it
// opens or closes the show; the folder wizard copies and moves the show with it closed here.
TEST_F(CopieEnEcriture, TheFolderWizardCopiesAndMovesTheLastCommitOfAShowLeftMidCommit) {
    const QString nom = QFileInfo(base).fileName();
    struct Cas {
        const char* nom;
        int action;
    };
    int n = 0;
    for (const Cas c : {Cas{"Copier", 1}, Cas{"Deplacer", 0}}) {
        SCOPED_TRACE(c.nom);
        FermeBase();
        BaseOuverte = false;
        {
            Poste autre("pendant", base);
            ASSERT_EQ(autre.ligne(), "ecrit");
            autre.tue();
        }
        ASSERT_GT(QFileInfo(base + "-journal").size(), 0);
        const QString dossier = home.folder(QString("docs%1").arg(n++));
        dialogs.Clear();
        assistantDossiers(dossier, c.action);
        int numero = -2;
        EXPECT_EQ(Moment(dossier + nom, &numero), QString());
        EXPECT_EQ(numero, 0);
        if (c.action == 1) {
            EXPECT_EQ(Moment(base, &numero), QString());
            EXPECT_EQ(numero, 0);
        } else {
            EXPECT_EQ(QDir(QFileInfo(base).path()).entryList({nom + "*"}, QDir::Files | QDir::Hidden),
                      QStringList());
        }
    }
}

// A show replaced by a copy may hold the journal of a station killed in it: the copy takes the
// name without it, or the engine would play it back into the copy.
TEST_F(CopieEnEcriture, ACopyOverAShowLeftMidCommitHoldsNothingOfItsJournal) {
    const Route page = routes()[0];
    const QString cible = page.copie(*this, 0);
    ASSERT_EQ(Moment(cible), QString());
    {
        Poste autre("pendant", cible);
        ASSERT_EQ(autre.ligne(), "ecrit");
        autre.tue();
    }
    ASSERT_GT(QFileInfo(cible + "-journal").size(), 0);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        dao::Transaction t(db, true);
        db.Execute("UPDATE Eleveur SET Memo = printf('%0800d', 5)", {}, dao::dbFailOnError);
        db.Execute("UPDATE Tables SET Nbr = 5 WHERE Pos = 'N°' AND Arg = 'ELEVEUR'", {}, dao::dbFailOnError);
        t.Commit();
    }
    dialogs.Clear();
    dialogs.Answer(ui::vbYes);
    EXPECT_EQ(page.copie(*this, 0), cible);
    EXPECT_EQ(dialogs.Texts().filter("Copie terminée").size(), 1) << dialogs.Texts().join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(cible + "-journal"));
    int numero = -2;
    EXPECT_EQ(Moment(cible, &numero), QString());
    EXPECT_EQ(numero, 5);
}

// The lock file removed by hand while a station writes (users remove one they believe stale), or
// the station on a link to the show: the folder wizard's move and the compaction wait for the
// engine or are refused, and the show where it then stands holds the station's last commit told.
// A station that met its show moved is told so.
TEST_F(CopieEnEcriture, AMoveOrACompactionBesideAStationWhoseLockFileIsGoneLosesNoCommit) {
    const QString nom = QFileInfo(base).fileName();
    struct Operation {
        const char* nom;
        std::function<QString(int)> fait; // the folder it moves the show to
    };
    const std::vector<Operation> operations{
        {"folder wizard, moving",
         [this](int n) {
             const QString dossier = home.folder(QString("deplace%1").arg(n));
             assistantDossiers(dossier, 0, ui::vbAbort); // Abort to a refusal
             return dossier;
         }},
        {"compaction",
         [this](int) {
             FermeBase();
             try {
                 VolyraMain::CompacteFichier(base);
             } catch (const dao::Error& e) {
                 EXPECT_EQ(e.Number(), 3356) << e.Description().toStdString();
             }
             return QFileInfo(base).absolutePath() + "/";
         }},
    };
    const QString lien = home.folder("lien") + nom;
    int n = 0;
    for (const Operation& op : operations) {
        for (const bool parLien : {false, true}) {
            for (int tour = 0; tour < 2; ++tour, ++n) {
                SCOPED_TRACE(std::string(op.nom) + (parLien ? ", through a link" : ", lock file removed"));
                if (!QFileInfo::exists(base)) {
                    ASSERT_TRUE(QFile::rename(lastPlace_, base));
                }
                QFile::remove(lien);
                if (parLien) {
                    ASSERT_TRUE(QFile::link(base, lien));
                }
                Poste autre("ecrit", parLien ? lien : base);
                ASSERT_GT(autre.commitApres(0), 0);
                if (!parLien) QFile::remove(base + ".lck");
                dialogs.Clear();
                const QString dossier = op.fait(n);
                QByteArray erreurs;
                const int dernier = autre.arrete(&erreurs);
                lastPlace_ = QFileInfo::exists(base) ? base : dossier + nom;
                int numero = -1;
                EXPECT_EQ(Moment(lastPlace_, &numero), QString());
                EXPECT_EQ(numero, dernier) << erreurs.toStdString();
                if (!erreurs.isEmpty()) {
                    EXPECT_TRUE(erreurs.contains("déplacée ou supprimée pendant son utilisation"))
                        << erreurs.toStdString();
                }
                EXPECT_TRUE(dialogs.Texts().filter("lecture seule").isEmpty())
                    << dialogs.Texts().join('|').toStdString();
                if (parLien) {
                    EXPECT_EQ(lastPlace_, base);
                }
                FermeBase();
            }
        }
    }
}

// A show kept elsewhere and reached through a link: the compaction through the link compacts the
// show itself and leaves the link a link, so that a station on either name writes into one file.
TEST_F(CopieEnEcriture, ACompactionThroughALinkCompactsTheShowAndLeavesTheLink) {
    const QString lien = home.folder("lien") + QFileInfo(base).fileName();
    ASSERT_TRUE(QFile::link(base, lien));
    FermeBase();
    VolyraMain::CompacteFichier(lien);
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    EXPECT_EQ(QFileInfo(lien).symLinkTarget(), QFileInfo(base).absoluteFilePath());
    Poste autre("ecrit", lien);
    ASSERT_GT(autre.commitApres(0), 0);
    QByteArray erreurs;
    const int dernier = autre.arrete(&erreurs);
    int numero = -1;
    EXPECT_EQ(Moment(base, &numero), QString());
    EXPECT_EQ(numero, dernier) << erreurs.toStdString();
}

// A move neither deletes a show that another station has open nor replaces one: the station's
// own, or the one of the same name in the folder it would go to.
TEST_F(CopieEnEcriture, AShowThatAnotherStationHasOpenIsNotMovedOverAndNothingIsDeleted) {
    const QString nom = QFileInfo(base).fileName();
    struct Cas {
        const char* nom;
        bool destination; // the other station works in the show of the destination folder
        int reponse;      // to the error
    };
    int n = 0;
    for (const Cas c : {Cas{"the show moved, Abort", false, ui::vbAbort},
                        Cas{"the show moved, Ignore", false, ui::vbIgnore},
                        Cas{"the show replaced, Ignore", true, ui::vbIgnore}}) {
        SCOPED_TRACE(c.nom);
        const QString dossier = home.folder(QString("ailleurs%1").arg(n++));
        if (c.destination) {
            FermeBase();
            dao::CopyWholeFile(base, dossier + nom);
        }
        const QString ouverte = c.destination ? dossier + nom : base;
        Poste autre("ecrit", ouverte);
        ASSERT_GT(autre.commitApres(0), 0);
        dialogs.Clear();
        assistantDossiers(dossier, 0, c.reponse, 1); // "Toujours remplacer"
        const QStringList refus = dialogs.Texts().filter("est ouverte par un autre poste");
        EXPECT_EQ(refus.size(), 1) << dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(refus.value(0).contains(ouverte)) << refus.value(0).toStdString();
        EXPECT_TRUE(autre.fin());
        EXPECT_EQ(Moment(base), QString());
        EXPECT_EQ(QFileInfo::exists(dossier + nom), c.destination);
        // The station's show is the one it wrote into, to its last commit.
        int numero = 0;
        EXPECT_EQ(Moment(ouverte, &numero), QString());
        EXPECT_GT(numero, 0);
    }
    // Once no other station has it open, it moves, its side files with it.
    const QString dossier = home.folder("ailleurs");
    dialogs.Clear();
    assistantDossiers(dossier, 0);
    EXPECT_EQ(dialogs.Texts().filter("autre poste").size(), 0) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Moment(dossier + nom), QString());
    EXPECT_FALSE(QFileInfo::exists(base));
    EXPECT_EQ(QDir(QFileInfo(base).path()).entryList({nom + "*"}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
#endif
