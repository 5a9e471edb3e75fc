#pragma once
// The fixture of the tests of the main program and its windows: an isolated home with the
// program's folders, scripted dialogs, a stand-in for the main window, the end of the process
// counted instead of done, a recording printer on demand, fresh show databases (empty or with
// seed rows), and the shared state reset through ModVOLYRA::EtatInitial before and after each
// test.
#include "core/app/etat.h"
#include "core/testkit/faussefenetre.h"
#include "core/testkit/graines.h"
#include "platform/print/recording.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace testkit {

// What the seed rows of ShowAvecDonnees hold.
struct Graines {
    static constexpr int Eleveurs = 2;     // CodeEle 1 "DUPONT Jean", 2 "MARTIN Paul"
    static constexpr int Races = 2;        // "110101" Coq Gaulois, "120202" Lapin Bélier
    static constexpr int Inscriptions = 2; // one InsEnt row per breeder
    static constexpr int Cages = 3;        // NCage 1 and 2 of breeder 1, 3 of breeder 2
    static constexpr int Bagues = 2;       // "FR-1", "FR-2" on cage 1
};
// Adds the seed rows to an open show database, in one transaction.
void AjouteGraines(dao::Database& db);

class VolyraTest : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    FausseFenetre fenetre;
    // False (set in a derived constructor) leaves Principale empty, for tests that make a real
    // main window.
    bool fenetreFactice = true;
    int fins = 0; // ends of the process asked for
    // The folders; a derived constructor may choose others before SetUp runs.
    QString bin = home.folder("bin");
    QString job = home.folder("job");
    QString shows = home.folder("shows");

    void SetUp() override;
    void TearDown() override;

    // Installs the recording printer on the program's printer (once) and returns it.
    print::RecordingBackend& enregistreur() const;

    // A fresh show database from the catalogue in the shows folder, closed; its path.
    QString nouvelleBase(const QString& nom = "Expo.mdb", const QString& connect = QString());
    // The same with the seed rows of Graines.
    QString showAvecDonnees(const QString& nom = "Expo.mdb");
    // Opens path as the main program does (NomBase, Init_Files).
    void ouvre(const QString& path);

    static void executeSur(const QString& path, const QString& sql, const QVariantList& params = {});
    static void ecritLigne(const QString& path, const QString& pos, const QString& arg, const QVariant& txt,
                           const QVariant& nbr, bool on);
    static void supprimeLigne(const QString& path, const QString& pos, const QString& arg);
    // One value of a settings row, Null when the row is missing.
    static QVariant ligne(const QString& path, const QString& pos, const QString& arg, const QString& column);

    // The lines of the log, without their time stamps.
    QStringList log() const;
    QString ini(const QString& key, const QString& def = "ABSENT") const;
    // The texts of the questions asked so far.
    QStringList boites() const;

private:
    mutable print::RecordingBackend* enregistreur_ = nullptr;
};

// A fresh show database, opened as the main program opens it before each test, with SQL helpers
// on the open database.
class ShowOuverte : public VolyraTest {
protected:
    QString path;
    dao::Database& db = ModVOLYRA::Db;

    void SetUp() override {
        VolyraTest::SetUp();
        path = nouvelleBase();
        ouvre(path);
        ASSERT_TRUE(ModVOLYRA::BaseOuverte);
    }
    void sql(const QString& s, const QVariantList& p = {}) { db.Execute(s, p, dao::dbFailOnError); }
    int compte(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return db.Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toInt();
    }
    // Runs station(1) here and station(2) in a child process at once, each on its own connection
    // to the show (ModVOLYRA::Db and RsTables), then opens the show again here. The child's
    // failure fails the test.
    void deuxPostes(const std::function<void(int)>& station);
    // `f` done by another station, in a child process, while this one waits; then the show is
    // opened again here. This station's work tables stay as they are.
    void autrePoste(const std::function<void()>& f);
    // `f` run on the show opened as a station opens it (Db and its settings recordset).
    void enPoste(const std::function<void()>& f);
    // `f` as another station in a child process with its own connection; its pid. A failure or an
    // exception shows in its exit status.
    pid_t enfant(const std::function<void()>& f);
    static void attends(pid_t fils);
    // Closes this station's connection to the show (and waits longer for the others' locks).
    void quitteShow();
};

} // namespace testkit
