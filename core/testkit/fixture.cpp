/*
 * Prepares the world a test of the core runs in and lets it act as several stations sharing one
 * show. Setting up points the program's global variables at the test's own folders, and the
 * helpers that take a path work on the database file through a connection of their own, closed
 * before they return. For several stations, the open show is closed first, a forked child opens
 * the file for itself, and its exit status brings the result back. The show is then opened again
 * for the rest of the test.
 */
#include "core/testkit/fixture.h"

#include "core/app/ouverture.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/profile/profile.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QFile>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

void AjouteGraines(dao::Database& db) {
    dao::Transaction t(db);
    AjouteEleveur(db, {.code = 1, .nom = "DUPONT Jean", .ville = "Lyon", .nsoc = 1, .eleveur = true});
    AjouteEleveur(db, {.code = 2, .nom = "MARTIN Paul", .ville = "Rennes", .nsoc = 1, .eleveur = true});
    AjouteRace(db, {.code = "110101", .nom = "Coq Gaulois", .taille = "G"});
    AjouteRace(db, {.code = "120202", .nom = "Lapin Bélier", .taille = "M"});
    AjouteTypeCage(db, {.code = "1", .nom = "Simple", .prix = 3});
    db.Execute("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'G', 'Grande')", {}, dao::dbFailOnError);
    // The number of cages entered agrees with the cages added below: two for breeder 1, one for
    // breeder 2. There seq restarts for each breeder while ncage runs on from 1 to 3.
    for (int e = 1; e <= Graines::Eleveurs; ++e) AjouteInscription(db, {.code = e, .nbc = e == 1 ? 2 : 1});
    const qlonglong id = AjouteCage(db, {.ele = 1, .taille = "G", .seq = 1, .ncage = 1});
    AjouteCage(db, {.ele = 1, .race = "120202", .taille = "M", .seq = 2, .ncage = 2});
    AjouteCage(db, {.ele = 2, .taille = "G", .seq = 1, .ncage = 3});
    for (const char* n : {"FR-1", "FR-2"}) AjouteBague(db, {.cageId = id, .numero = n});
    t.Commit();
}

void VolyraTest::SetUp() {
    using namespace ModVOLYRA;
    EtatInitial();
    DossierPgm = bin;
    MonDossierJob = job;
    MonDossierVoly = shows;
    MesDocumentsPerso = home.documents() + "/";
    SectionIni = "VOLYRA";
    FichierIni = job + "Volyra.INI";
    CleRegistre = "SOFTWARE\\Volyra4";
    NomFichierLog = job + "Log_Voly12025.TXT";
    // The log's name must be set before this, as log() later reads the file of that name.
    ModGestionErr::OuvreLog(true);
    if (fenetreFactice) Principale = &fenetre;
    // A request to end the process is only counted, so the test run goes on. The lambda holds
    // this, which is why TearDown has to replace it.
    FinProcessus = [this] { ++fins; };
}

void VolyraTest::TearDown() {
    ModVOLYRA::EtatInitial();
    ModGestionErr::FermeLog();
    // Nothing of this test may be called once it is gone.
    ModVOLYRA::FinProcessus = [] { ADD_FAILURE() << "end of the process asked for outside a test"; };
}

print::RecordingBackend& VolyraTest::enregistreur() const {
    // The recorder is installed on first use and then kept, so later calls return the same one
    // with what it has already recorded.
    if (!enregistreur_) enregistreur_ = &print::InstallRecording(print::printer());
    return *enregistreur_;
}

QString VolyraTest::nouvelleBase(const QString& nom, const QString& connect) {
    const QString path = shows + nom;
    schema::CreateDatabase(path, schema::ShowDatabase(), connect).Close();
    return path;
}

QString VolyraTest::showAvecDonnees(const QString& nom) {
    const QString path = shows + nom;
    dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
    AjouteGraines(db);
    db.Close();
    return path;
}

void VolyraTest::ouvre(const QString& path) {
    ModVOLYRA::NomBase = path;
    ModVOLYRA::Init_Files();
}

void VolyraTest::executeSur(const QString& path, const QString& sql, const QVariantList& params) {
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // dbFailOnError makes a statement that fails raise an error instead of passing unnoticed.
    db.Execute(sql, params, dao::dbFailOnError);
    db.Close();
}

void VolyraTest::ecritLigne(const QString& path, const QString& pos, const QString& arg, const QVariant& txt,
                            const QVariant& nbr, bool on) {
    // Deleting first makes this work whether or not the row exists, and leaves one row for the
    // key. ON is quoted in the insert because it is an SQL keyword.
    executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
    executeSur(path, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES (?, ?, ?, ?, ?)",
               {pos, arg, txt, nbr, on});
}

void VolyraTest::supprimeLigne(const QString& path, const QString& pos, const QString& arg) {
    executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
}

QVariant VolyraTest::ligne(const QString& path, const QString& pos, const QString& arg,
                           const QString& column) {
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // A parameter can stand for a value but not for a column, so the column name is written into
    // the statement itself.
    const QVariant v = db.Scalar(
        QStringLiteral("SELECT \"%1\" FROM Tables WHERE Pos = ? AND Arg = ?").arg(column), {pos, arg});
    db.Close();
    return v;
}

QStringList VolyraTest::log() const {
    QFile f(NomFichierLog);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
        out << l.mid(l.indexOf('\t') + 1);
    return out;
}

QString VolyraTest::ini(const QString& key, const QString& def) const {
    return profile::GetPrivateProfileString("VOLYRA", key, def, 2048, FichierIni);
}

QStringList VolyraTest::boites() const {
    QStringList out;
    for (const ui::Question& q : dialogs.Asked()) out << q.text;
    return out;
}

// Opens the show afresh in the globals the core uses, with the Clef index chosen before f runs,
// then closes the recordset before its database.
void ShowOuverte::enPoste(const std::function<void()>& f) {
    ModVOLYRA::Db = dao::DBEngine::OpenDatabase(path);
    ModVOLYRA::RsTables = ModVOLYRA::Db.OpenRecordset("Tables", dao::dbOpenTable);
    ModVOLYRA::RsTables.SetIndex("Clef");
    f();
    ModVOLYRA::RsTables.Close();
    ModVOLYRA::Db.Close();
}

pid_t ShowOuverte::enfant(const std::function<void()>& f) {
    const pid_t fils = ::fork();
    if (fils == 0) {
        // Starting from 1 means an exception leaves a failing status. Checks that fail in the
        // child are recorded in its own memory, so HasFailure turns them into the status the
        // parent can read.
        int rc = 1;
        try {
            enPoste(f);
            rc = HasFailure() ? 1 : 0;
        } catch (...) {
            // The exit status fails the test; the reason goes to the test's output.
            std::fprintf(stderr, "poste enfant : %s\n",
                         qPrintable(ModGestionErr::ErreurCourante().Description));
        }
        ::_exit(rc);
    }
    return fils;
}

// Fails the test if the fork failed (-1), if a signal killed the child or if its status is not 0.
// An ASSERT leaves only this method, so the callers still reopen the show.
void ShowOuverte::attends(pid_t fils) {
    ASSERT_GT(fils, 0);
    int etat = 0;
    ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
    ASSERT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 0);
}

void ShowOuverte::quitteShow() {
    ModVOLYRA::RsTables.Close();
    db.Close();
    // Set before the fork so that both processes have it: a station that finds the database locked
    // waits instead of failing at once.
    dao::DBEngine::SetBusyTimeout(20000);
}

void ShowOuverte::deuxPostes(const std::function<void(int)>& station) {
    quitteShow();
    const pid_t fils = enfant([&] { station(2); });
    // The parent plays station 1 while the child plays station 2. An exception here is caught as a
    // failure, so the child is still waited for and the show reopened.
    EXPECT_NO_THROW(enPoste([&] { station(1); }));
    attends(fils);
    ouvre(path);
}

void ShowOuverte::autrePoste(const std::function<void()>& f) {
    quitteShow();
    // Unlike deuxPostes, nothing runs at the same time: the other station has ended before the
    // show is reopened, so the test sees its changes.
    attends(enfant(f));
    ouvre(path);
}

} // namespace testkit
