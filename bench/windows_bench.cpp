// The actions a secretary waits for on a large show, each at every size and, where one exists,
// beside the raw SQL it needs on the same connection: the breeder window opened with its tree,
// the race window with its tree, the registration window with a registration, the printed cage
// list to a PDF file and the first opening of a new show file. The program's state is set as the
// program sets it (folders, INI file, the show opened by Init_Files); every question is answered
// by the scripted dialogs.
#include "app/breeders/voly_ele.h"
#include "app/main/listecage.h"
#include "app/races/voly_ani.h"
#include "app/registrations/voly_ins.h"
#include "bench/premiere.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/ouverture.h"
#include "core/app/travail.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/traductions.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

class Fenetre : public ModVOLYRA::FenetrePrincipale {
public:
    void AfficheTitreBloc(const QString&) override {}
    void AfficheStatut(const QString&) override {}
    void AfficheSeparateurFichiers() override {}
    void AjouteMenuFichier(const QString&) override {}
    void CocheSecurite(bool) override {}
    bool SecuriteCochee() const override { return false; }
    int PageBoutons() const override { return 0; }
};

Fenetre Principale;
ui::ScriptedDialogs* Questions = nullptr;
int Ouverte = 0; // the size of the show opened as the program's

void Programme() {
    bench::ProgramInRunFolder();
    ModVOLYRA::Principale = &Principale;
}

// The show of `cages` cages opened as the program opens it, unless it is open already.
void OuvreShow(int cages) {
    if (Ouverte == cages) return;
    ModVOLYRA::FermeBase();
    Programme();
    ModVOLYRA::NomBase = bench::CopyOfShow(cages, QStringLiteral("fenetres%1.mdb").arg(cages));
    ModVOLYRA::Init_Files();
    if (!ModVOLYRA::BaseOuverte) throw std::runtime_error("the show could not be opened");
    // The opening stores "Oui" for the two tags, which no generated breeder has: select all.
    ModVOLYRA::Db.Execute(
        QStringLiteral("UPDATE Tables SET Nbr = 2 WHERE Pos = 'PM' AND Arg IN ('Tag1', 'Tag2')"));
    Ouverte = cages;
}

int Noeuds(QTreeWidget* arbre) {
    int n = 0;
    for (QTreeWidgetItemIterator it(arbre); *it; ++it) ++n;
    return n;
}

// The raw measure of a window: its rows read by `sql` on the program's connection.
void Brut(benchmark::State& state, const char* sql) {
    OuvreShow(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAll(ModVOLYRA::Db.handle(), sql));
}

void BreederWindowLayer(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    int noeuds = 0;
    for (auto _ : state) {
        Voly_Ele w;
        w.show();
        w.CmdLstOK_Click(); // the selection frame's OK: every breeder, the tree by name
        noeuds = Noeuds(w.TrV);
    }
    state.counters["noeuds"] = noeuds;
}

void BreederWindowRaw(benchmark::State& state) {
    Brut(state,
         "SELECT CodeEle, Nom, Pol, NEleveur, Ind, Tel, Bureau, Portable, Fax, Adr1, Adr2, CdP, Ville, "
         "Pays, Mail, NSoc FROM Eleveur ORDER BY Nom");
}

void RaceWindowLayer(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    int noeuds = 0;
    for (auto _ : state) {
        Voly_Ani w; // loads its tree
        w.show();
        noeuds = Noeuds(w.Trv);
    }
    state.counters["noeuds"] = noeuds;
}

void RaceWindowRaw(benchmark::State& state) {
    Brut(state, "SELECT Animaux.*, c1.CodeCat, c1.NomCat, c2.CodeCat, c2.NomCat, tc.Arg, tc.Txt FROM Animaux "
                "LEFT JOIN Categorie c1 ON c1.CodeCat = substr(Animaux.CodeAni, 1, 1) "
                "LEFT JOIN Categorie c2 ON c2.CodeCat = substr(Animaux.CodeAni, 1, 2) "
                "LEFT JOIN Tables tc ON tc.Pos = 'TC' AND tc.Arg = COALESCE(Animaux.Taille, '') "
                "ORDER BY Champion, CodeAni");
}

// The registration window opened and a participant's registration loaded into its grid.
void RegistrationWindow(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    if (!ModVOLYRA::DbTravail.isOpen() && !ModVOLYRA::OuvreFichierTravail())
        state.SkipWithError("no work database");
    int lignes = 0;
    for (auto _ : state) {
        Voly_Ins w;
        w.show();
        w.CmbEle->setCurrentText(QStringLiteral("ELEVEUR 0001"));
        w.CmbEle_Click();
        lignes = w.Grid->Rows();
    }
    state.counters["lignes"] = lignes;
}

// The station's work file as a show day leaves it: the last cage label run (a row per cage), the
// catalogue's counts and 50 documents queued for mail, above the 500,000 bytes past which the
// registration window compacts it at each opening.
void JourneeDeTravail() {
    if (!ModVOLYRA::DbTravail.isOpen() && !ModVOLYRA::OuvreFichierTravail())
        throw std::runtime_error("no work database");
    dao::Database& t = ModVOLYRA::DbTravail;
    if (t.Scalar(QStringLiteral("SELECT COUNT(*) FROM EtiquetteCage")).toInt() > 0) return;
    // The fee settings, without which the window's load stops before the work file.
    for (const char* arg : {"FIXE", "REDUC", "REDUC2"})
        if (ModVOLYRA::Db
                .Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables WHERE Pos = 'FR' AND Arg = ?"), {arg})
                .toInt() == 0)
            ModVOLYRA::Db.Execute(
                QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('FR', ?, 'Frais', 0)"),
                {QString::fromLatin1(arg)}, dao::dbFailOnError);
    dao::Transaction tr(t);
    for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
             QStringLiteral("SELECT NCage, CodeAni FROM InsDet ORDER BY CageID"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        t.Execute(
            QStringLiteral("INSERT INTO EtiquetteCage (NCage, TypeCage, Nom, PVE, AJ, Juge, NBague, NCollec) "
                           "VALUES (?, 'Simple', ?, '25,00', 'Adulte', 'JUGE 01', 'FR 2026 123456', 0)"),
            {rs.Value(0), rs.Value(1)}, dao::dbFailOnError);
    for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
             QStringLiteral("SELECT CodeEle, CodeAni, COUNT(*) FROM InsDet GROUP BY CodeEle, CodeAni"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        t.Execute(QStringLiteral(
                      "INSERT INTO Catalogue (CodeEle, CodeAni, NCollec, Nbr, Total) VALUES (?, ?, 0, ?, 0)"),
                  {rs.Value(0), rs.Value(1), rs.Value(2)}, dao::dbFailOnError);
    for (int i = 0; i < 50; ++i)
        t.Execute(
            QStringLiteral("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES "
                           "('2026-12-01 10:00:00', ?, ?, 'Document pour notre Exposition', 'Bonjour')"),
            {QStringLiteral("eleveur%1@exemple.fr").arg(i),
             QStringLiteral("Confirmation_ELEVEUR %1.pdf").arg(i)},
            dao::dbFailOnError);
    tr.Commit();
}

// On a show day's work file: the registration window opened (its load compacts the work file)
// and a registration loaded, as a secretary opens it; then a breeder chosen in the open window.
void RegistrationWindowShowDay(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    JourneeDeTravail();
    for (auto _ : state) {
        Voly_Ins w;
        w.show();
        w.CmbEle->setCurrentText(QStringLiteral("ELEVEUR 0001"));
        w.CmbEle_Click();
    }
    state.counters["octets"] = static_cast<double>(QFileInfo(ModVOLYRA::CheminTravail()).size());
}

void BreederChoiceShowDay(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    JourneeDeTravail();
    Voly_Ins w;
    w.show();
    int i = 0;
    for (auto _ : state) {
        // Another breeder each time, as at the desk: the work tables are emptied and filled again.
        w.CmbEle->setCurrentText(QStringLiteral("ELEVEUR %1").arg(1 + (i++ % 50), 4, 10, QLatin1Char('0')));
        w.CmbEle_Click();
        state.PauseTiming();
        w.CmdAnn_Click();
        state.ResumeTiming();
    }
}

void CageListLayer(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    ui::PrinterChoice pdf;
    pdf.outputFile = bench::Folder() + QStringLiteral("ListeCage.pdf");
    for (auto _ : state) {
        Questions->AnswerPrinter(pdf);
        VolyraMain::MnuGenLst_Click(nullptr);
    }
    if (!QFile::exists(pdf.outputFile)) state.SkipWithError("no PDF written");
    // Kept for a look at its pages (pdftoppm) when VOLYRA_CAGELIST_PDF names a file.
    if (const QString garde = qEnvironmentVariable("VOLYRA_CAGELIST_PDF"); !garde.isEmpty()) {
        QFile::remove(garde);
        QFile::copy(pdf.outputFile, garde);
    }
}

void CageListRaw(benchmark::State& state) {
    OuvreShow(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadAll(
            db, "SELECT InsDet.CageID, InsDet.NCage, TypeCage.Nom, Animaux.Nom, Tables.Txt FROM InsDet "
                "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
                "LEFT JOIN TypeCage ON TypeCage.Type = InsDet.Type "
                "LEFT JOIN Tables ON Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille "
                "ORDER BY InsDet.NCage, InsDet.CageID"));
        benchmark::DoNotOptimize(bench::ReadAll(
            db, "SELECT CageID, NBague FROM Bague WHERE CageID IS NOT NULL ORDER BY CageID, BagueID"));
    }
}

// A show opened as the user opens it from the file menu, its settings rows all there: the first
// opening of the process is among the iterations (the slowest is reported), each closing untimed.
void OpenShow(benchmark::State& state) {
    ModVOLYRA::FermeBase();
    Ouverte = 0;
    const int cages = static_cast<int>(state.range(0));
    const QString path = bench::CopyOfShow(cages, QStringLiteral("ouverture%1.mdb").arg(cages));
    double plusLente = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Programme();
        ModVOLYRA::NomBase = path;
        state.ResumeTiming();
        const auto debut = std::chrono::steady_clock::now();
        ModVOLYRA::Init_Files();
        plusLente = std::max(
            plusLente,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
        state.PauseTiming();
        if (!ModVOLYRA::BaseOuverte) state.SkipWithError("the show could not be opened");
        ModVOLYRA::FermeBase();
        state.ResumeTiming();
    }
    state.counters["plus_lente_ms"] = plusLente;
}

// A show file just made from the catalogue, opened for the first time: the settings rows it
// lacks are written then.
void NewShow(benchmark::State& state) {
    ModVOLYRA::FermeBase();
    Ouverte = 0;
    static int n = 0; // across repetitions too: each makes a file of its own
    for (auto _ : state) {
        state.PauseTiming();
        Programme();
        const QString path = bench::Folder() + QStringLiteral("nouvelle%1.mdb").arg(n++);
        schema::CreateDatabase(path, schema::ShowDatabase()).Close();
        ModVOLYRA::NomBase = path;
        state.ResumeTiming();
        ModVOLYRA::Init_Files();
        if (!ModVOLYRA::BaseOuverte) state.SkipWithError("the new show could not be opened");
        state.PauseTiming();
        ModVOLYRA::FermeBase();
        state.ResumeTiming();
    }
}

// ---- first openings, each in a process of its own

const char* const BreederSql =
    "SELECT CodeEle, Nom, Pol, NEleveur, Ind, Tel, Bureau, Portable, Fax, Adr1, Adr2, "
    "CdP, Ville, Pays, Mail, NSoc FROM Eleveur ORDER BY Nom";

// The copy of the show that the children open, with both tags selected, as OuvreShow leaves it.
QString PremiereShow(int cages) {
    static std::map<int, QString> faites;
    auto it = faites.find(cages);
    if (it != faites.end()) return it->second;
    const QString path = bench::CopyOfShow(cages, QStringLiteral("premiere%1.mdb").arg(cages));
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Tables SET Nbr = 2 WHERE Pos = 'PM' AND Arg IN ('Tag1', 'Tag2')"));
    }
    return faites.emplace(cages, path).first->second;
}

// The show opened as the program opens it, in the child.
void PreparePremiere(const QString& show) {
    ui::PrepareProgramme(); // the program's window font and its stand-ins, as at its start
    Programme();
    ModGestionErr::OuvreLog(true);
    ModVOLYRA::NomBase = show;
    ModVOLYRA::Init_Files();
    if (!ModVOLYRA::BaseOuverte) throw std::runtime_error("the show could not be opened");
}

const std::map<std::string, bench::FirstOpening>& Premieres() {
    static const std::map<std::string, bench::FirstOpening> m = {
        {"BreederWindow/Layer",
         {PreparePremiere,
          [] {
              auto* w = new Voly_Ele;
              w->show();
              w->CmdLstOK_Click(); // the selection frame's OK: every breeder, the tree by name
              return static_cast<QWidget*>(w);
          },
          {}}},
        {"BreederWindow/Raw",
         {PreparePremiere,
          {},
          [] { benchmark::DoNotOptimize(bench::ReadAll(ModVOLYRA::Db.handle(), BreederSql)); }}},
        {"RegistrationWindow",
         {[](const QString& show) {
              PreparePremiere(show);
              if (!ModVOLYRA::DbTravail.isOpen() && !ModVOLYRA::OuvreFichierTravail())
                  throw std::runtime_error("no work database");
          },
          [] {
              auto* w = new Voly_Ins;
              w->show();
              w->CmbEle->setCurrentText(QStringLiteral("ELEVEUR 0001"));
              w->CmbEle_Click();
              return static_cast<QWidget*>(w);
          },
          {}}},
    };
    return m;
}

} // namespace

int main(int argc, char** argv) {
    IsolatedHome home; // the registry, INI file and logs of the runs stay in a temporary folder
    ui::ScriptedDialogs questions;
    Questions = &questions;
    if (const int enfant = bench::RunFirstOpeningChild(argc, argv, Premieres()); enfant >= 0) {
        ModVOLYRA::FermeBase();
        return enfant;
    }
    const int status = bench::Main(
        argc, argv,
        [] {
            Programme();
            ModGestionErr::OuvreLog(true);
            const auto ms = benchmark::kMillisecond;
            for (int cages : bench::Sizes)
                benchmark::RegisterBenchmark("OpenShow", OpenShow)->Arg(cages)->Unit(ms)->Iterations(10);
            for (int cages : bench::Sizes) {
                benchmark::RegisterBenchmark("BreederWindow/Layer", BreederWindowLayer)->Arg(cages)->Unit(ms);
                benchmark::RegisterBenchmark("BreederWindow/Raw", BreederWindowRaw)->Arg(cages)->Unit(ms);
                benchmark::RegisterBenchmark("RaceWindow/Layer", RaceWindowLayer)->Arg(cages)->Unit(ms);
                benchmark::RegisterBenchmark("RaceWindow/Raw", RaceWindowRaw)->Arg(cages)->Unit(ms);
                benchmark::RegisterBenchmark("RegistrationWindow", RegistrationWindow)->Arg(cages)->Unit(ms);
                if (cages == 20000) {
                    benchmark::RegisterBenchmark("RegistrationWindow/ShowDay", RegistrationWindowShowDay)
                        ->Arg(cages)
                        ->Unit(ms);
                    benchmark::RegisterBenchmark("BreederChoice/ShowDay", BreederChoiceShowDay)
                        ->Arg(cages)
                        ->Unit(ms);
                }
                // Its pages are painted on several threads: CPU time is the process's.
                benchmark::RegisterBenchmark("CageList/Layer", CageListLayer)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->Iterations(2)
                    ->MeasureProcessCPUTime();
                benchmark::RegisterBenchmark("CageList/Raw", CageListRaw)->Arg(cages)->Unit(ms);
            }
            benchmark::RegisterBenchmark("NewShow", NewShow)->Unit(ms)->Iterations(10);
            // The first opening in a process, through its event loop until painted, at the goals' size.
            for (const char* nom : {"BreederWindow/Layer", "BreederWindow/Raw", "RegistrationWindow"})
                benchmark::RegisterBenchmark((std::string("First") + nom).c_str(),
                                             [nom](benchmark::State& state) {
                                                 bench::TimeFirstOpening(state, nom, PremiereShow(20000));
                                             })
                    ->UseManualTime()
                    ->Iterations(5)
                    ->Unit(ms);
        },
        true);
    ModVOLYRA::FermeBase();
    ModGestionErr::FermeLog();
    return status;
}
