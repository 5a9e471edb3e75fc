// The show day's windows on the generated show at each size, each timed as the user waits for it
// (the window's handler with its progress) beside the raw SQL it needs on the same connection: the
// points competition's "points per cage" and ranking with its results, the award entry opened and
// sent back to a lower cage, the sale desk opened with its invoices, its sales register tab and its
// sold list. The registry, INI file and logs stay in the run's folder; every question is answered
// by the scripted dialogs.
#include "app/awards/points.h"
#include "app/awards/saisie.h"
#include "app/awards/voly_gpe.h"
#include "app/awards/voly_rec.h"
#include "app/sales/voly_ven.h"
#include "bench/premiere.h"
#include "bench/programshow.h"
#include "bench/recompenses.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/common/globals.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <cctype>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

int Preparee = 0; // the size whose show has its awards and points table

// The show of `cages` cages as the program's show database, with six awards and their points for
// every cage type, as the points competition needs them.
const std::vector<bench::SettingRow>& Reglages() {
    static const std::vector<bench::SettingRow> r = {
        {QStringLiteral("AV"), QStringLiteral("GPE"), QStringLiteral("Avancement"), 1},
        {QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge"), 1.15},
        {QStringLiteral("FR"), QStringLiteral("MARGE2"), QStringLiteral("Marge membre"), 1.1}};
    return r;
}

void Ouvre(int cages) {
    bench::OpenProgramShowOf(cages, Reglages());
    if (Preparee == cages) return;
    bench::GiveAwardPoints(ModVOLYRA::Db);
    Preparee = cages;
}

// ---- the points competition

// "Points per cage": every cage's points from its award and type, in one transaction.
void PointsPerCageLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    Voly_GPE w;
    w.show();
    for (auto _ : state) w.CmdAffec_Click();
    if (ModVOLYRA::Db.Scalar(QStringLiteral("SELECT Count(*) FROM InsDet WHERE NbrPoint > 0")).toInt() == 0)
        state.SkipWithError("no points given");
}

void PointsPerCageRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* table =
        bench::Prepare(db, QStringLiteral("SELECT NRec, TypeCage, Cat, Nbr FROM ParamPoint"));
    sqlite3_stmt* cages =
        bench::Prepare(db, QStringLiteral("SELECT CageID, NRec, Type, CodeAni FROM InsDet"));
    sqlite3_stmt* ecrit =
        bench::Prepare(db, QStringLiteral("UPDATE InsDet SET NbrPoint = ? WHERE CageID = ?"));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN IMMEDIATE");
        std::map<std::pair<int, std::string>, int> points;
        while (sqlite3_step(table) == SQLITE_ROW)
            points[{sqlite3_column_int(table, 0),
                    reinterpret_cast<const char*>(sqlite3_column_text(table, 1))}] =
                sqlite3_column_int(table, 3);
        sqlite3_reset(table);
        std::vector<std::pair<sqlite3_int64, int>> v;
        while (sqlite3_step(cages) == SQLITE_ROW) {
            const auto t = reinterpret_cast<const char*>(sqlite3_column_text(cages, 2));
            const auto it = points.find({sqlite3_column_int(cages, 1), t ? t : ""});
            v.emplace_back(sqlite3_column_int64(cages, 0), it == points.end() ? 0 : it->second);
        }
        sqlite3_reset(cages);
        for (const auto& [id, n] : v) {
            sqlite3_bind_int(ecrit, 1, n);
            sqlite3_bind_int64(ecrit, 2, id);
            sqlite3_step(ecrit);
            sqlite3_reset(ecrit);
        }
        bench::Exec(db, "UPDATE Tables SET Nbr = 1 WHERE Pos = 'AV' AND Arg = 'GPE'");
        bench::Exec(db, "COMMIT");
    }
    for (sqlite3_stmt* s : {table, cages, ecrit}) sqlite3_finalize(s);
}

// "Lancer": the ranking on five criteria, then its results shown in the grid (the window shows
// them at the end of the run); the results frame is closed again untimed, with the repaint of
// the window that the closing asks for.
void RankingLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    VolyraAwards::AffectePoints(ModVOLYRA::Db);
    Voly_GPE w;
    w.show();
    while (w.List1->count() > 0 && w.List2->count() < 5) {
        w.List1->setCurrentRow(0);
        w.List1_Click();
    }
    w.TxtMax->setText(QStringLiteral("10"));
    int lignes = 0;
    for (auto _ : state) {
        w.CmdLancer_Click();
        state.PauseTiming();
        lignes = w.GridG->Rows();
        w.CmdAnn3_Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lignes"] = lignes;
    if (lignes < 2) state.SkipWithError("no result shown");
}

// Every breeder's awarded cages counted per race (the code in capitals) and award.
size_t CountAwards(sqlite3_stmt* cages) {
    std::map<std::pair<int, std::string>, std::map<int, int>> comptes;
    bench::Exec(sqlite3_db_handle(cages), "BEGIN");
    while (sqlite3_step(cages) == SQLITE_ROW) {
        std::string code = reinterpret_cast<const char*>(sqlite3_column_text(cages, 1));
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++comptes[{sqlite3_column_int(cages, 0), std::move(code)}][sqlite3_column_int(cages, 2)];
    }
    sqlite3_reset(cages);
    bench::Exec(sqlite3_db_handle(cages), "COMMIT");
    return comptes.size();
}

// The raw work of it: the couples summed and written, the breeder totals, the results read with
// their award counts.
void RankingRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    VolyraAwards::AffectePoints(ModVOLYRA::Db);
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* comptes = bench::Prepare(
        db, QStringLiteral("SELECT CodeEle, CodeAni, NRec FROM InsDet WHERE NRec IS NOT NULL AND "
                           "CodeAni IS NOT NULL AND NCage IS NOT NULL"));
    for (auto _ : state) {
        bench::RawRanking(db);
        benchmark::DoNotOptimize(bench::ReadAll(
            db,
            "SELECT Societe.NomSoc, Eleveur.Nom, Animaux.Nom, Animaux.Nom2, GpeRes.CodeEle, GpeRes.CodeAni, "
            "GpeRes.Nbr1, GpeRes.Nbr2, GpeRes.Nbr3, GpeRes.Nbr4, GpeRes.Nbr5 FROM ((GpeRes INNER JOIN "
            "Eleveur ON GpeRes.CodeEle = Eleveur.CodeEle) INNER JOIN Animaux ON GpeRes.CodeAni = "
            "Animaux.CodeAni) LEFT JOIN Societe ON Societe.NSoc = Eleveur.NSoc ORDER BY GpeRes.Nbr1 DESC, "
            "GpeRes.Nbr2 DESC, GpeRes.Nbr3 DESC, GpeRes.Nbr4 DESC, GpeRes.Nbr5 DESC"));
        benchmark::DoNotOptimize(CountAwards(comptes));
    }
    sqlite3_finalize(comptes);
}

// ---- award entry

constexpr const char* PageCages =
    "SELECT DISTINCT InsDet.NCage, InsDet.NRec, InsDet.ChampionEC, InsDet.CodeEle, InsDet.CodeJuge, "
    "Animaux.Nom, Eleveur.Nom, Juge.Nom FROM ((InsDet INNER JOIN InsEnt ON InsDet.CodeEle = InsEnt.CodeEle) "
    "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) INNER JOIN Eleveur ON InsDet.CodeEle = "
    "Eleveur.CodeEle LEFT JOIN Juge ON InsDet.CodeJuge = Juge.CodeJuge AND InsDet.CodeJuge > 0 WHERE "
    "InsDet.NCage >= %1 ORDER BY InsDet.NCage LIMIT 32";

// The award entry window made and shown at cage 1, its award list read; its closing, another
// action, is left out (the window is destroyed untimed).
void AwardEntryOpenLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    ModVOLYRA::RecompenseNonSaisie = false;
    std::optional<Voly_Rec> w;
    for (auto _ : state) {
        w.emplace();
        w->show();
        benchmark::DoNotOptimize(w->LstV1->count());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

// What the opening reads, through the rules the window calls, without the window: its list
// font's setting, the award list and the first page of cages. Beside the opening, it shows how
// much of the opening is reading and how much is making the window.
void AwardEntryReadsLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dao::LecteurCedant lecture(ModVOLYRA::Db);
        benchmark::DoNotOptimize(ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("RecFont"), 1, 3));
        benchmark::DoNotOptimize(VolyraAwards::LitListeRecompenses(ModVOLYRA::Db).offertes.size());
        lecture.Fin();
        VolyraAwards::CurseurCages cages;
        benchmark::DoNotOptimize(cages.Ouvre(ModVOLYRA::Db, false, 1));
    }
}

void AwardEntryOpenRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    const QByteArray page = QString::fromLatin1(PageCages).arg(1).toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadAll(
            db, "SELECT NRec, CodeRec, NomRec, Montant, ASupprimer FROM RecompenseV3 ORDER BY NRec"));
        benchmark::DoNotOptimize(bench::ReadAll(db, page.constData()));
    }
}

// A cage number typed lower than the cage shown: the list read again from there, the cage shown.
void AwardEntryJumpLayer(benchmark::State& state) {
    const int cages = static_cast<int>(state.range(0));
    Ouvre(cages);
    ModVOLYRA::RecompenseNonSaisie = false;
    Voly_Rec w;
    w.show();
    bool vue = true;
    for (auto _ : state) {
        state.PauseTiming();
        w.TxtCage->setText(QString::number(cages - 10));
        w.LectureUn();
        w.TxtCage->setText(QString::number(cages / 2));
        state.ResumeTiming();
        w.LectureUn();
        vue = vue && w.CageCourante() == cages / 2;
    }
    if (!vue) state.SkipWithError("the cage was not shown");
}

void AwardEntryJumpRaw(benchmark::State& state) {
    const int cages = static_cast<int>(state.range(0));
    Ouvre(cages);
    sqlite3* db = ModVOLYRA::Db.handle();
    const QByteArray page = QString::fromLatin1(PageCages).arg(cages / 2).toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAll(db, page.constData()));
}

// ---- the sale desk

// The desk made and shown with its lists; its closing, another action, is left out.
void SaleDeskLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    std::optional<Voly_Ven> w;
    for (auto _ : state) {
        w.emplace();
        w->show();
        benchmark::DoNotOptimize(w->CmbFact[0]->count());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void SaleDeskRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadAll(
            db, "SELECT Ventes.NFacture, Eleveur.Nom FROM Ventes INNER JOIN Eleveur ON Ventes.CodeAch = "
                "Eleveur.CodeEle GROUP BY Ventes.NFacture, Ventes.CodeAch, Eleveur.Nom ORDER BY "
                "Ventes.NFacture"));
        benchmark::DoNotOptimize(bench::ReadAll(db, "SELECT Nom FROM Eleveur ORDER BY Nom"));
    }
}

// The sales register tab, by seller.
void SalesRegisterLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    Voly_Ven w;
    w.show();
    w.Tab1->setCurrentIndex(6);
    for (auto _ : state) w.Charge_RegistreVente();
    state.counters["lignes"] = w.GridRV->Rows();
}

// The register's two statements read raw.
void LitRegistreBrut(sqlite3* db) {
    benchmark::DoNotOptimize(bench::ReadAll(
        db, "SELECT Ventes.NCage, Ventes.Date, Ventes.BagueID, InsDet.CageID, Acheteur.Nom, Acheteur.Adr1, "
            "Acheteur.Adr2, Acheteur.CdP, Acheteur.Ville, Acheteur.Pays, Vendeur.Nom, Vendeur.NEleveur, "
            "Vendeur.Adr1, Vendeur.Adr2, Vendeur.CdP, Vendeur.Ville, Vendeur.Pays, Animaux.Nom, Animaux.Nom2 "
            "FROM Ventes LEFT JOIN InsDet ON InsDet.NCage = Ventes.NCage LEFT JOIN Eleveur AS Acheteur ON "
            "Acheteur.CodeEle = Ventes.CodeAch LEFT JOIN Eleveur AS Vendeur ON Vendeur.CodeEle = "
            "InsDet.CodeEle LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni WHERE Ventes.TypeVente = "
            "'Ve' ORDER BY Vendeur.Nom, Acheteur.Nom, Ventes.Date"));
    benchmark::DoNotOptimize(
        bench::ReadAll(db, "SELECT CageID, BagueID, NBague FROM Bague WHERE CageID IN (SELECT "
                           "InsDet.CageID FROM Ventes INNER JOIN InsDet ON InsDet.NCage = "
                           "Ventes.NCage WHERE Ventes.TypeVente = 'Ve') ORDER BY CageID, "
                           "BagueID"));
}

void SalesRegisterRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    for (auto _ : state) LitRegistreBrut(db);
}

// The register's tab at the first opening of the sale desk in a process (the window made and
// shown untimed: its opening has a measure of its own), and its statements' first run.
Voly_Ven* Guichet = nullptr;

void PreparePremiere(const QString& show) {
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = bench::Folder() + QStringLiteral("Volyra.INI");
    bench::OpenProgramShow(show, Reglages());
}

const std::map<std::string, bench::FirstOpening>& Premieres() {
    static const std::map<std::string, bench::FirstOpening> m = {
        {"SalesRegister/Layer",
         {[](const QString& show) {
              PreparePremiere(show);
              Guichet = new Voly_Ven;
              Guichet->show();
              QApplication::processEvents();
          },
          [] {
              Guichet->Tab1->setCurrentIndex(6); // fills the register
              return static_cast<QWidget*>(Guichet);
          },
          {}}},
        {"SalesRegister/Raw", {PreparePremiere, {}, [] { LitRegistreBrut(ModVOLYRA::Db.handle()); }}},
    };
    return m;
}

// The sold list over the whole show, by buyer.
void SoldListLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    Voly_Ven w;
    w.show();
    w.Tab1->setCurrentIndex(2);
    const QLocale l;
    w.TxtDt[0]->setText(l.toString(QDate(2000, 1, 1), QLocale::ShortFormat));
    w.TxtDt[1]->setText(l.toString(QDate(2099, 12, 31), QLocale::ShortFormat));
    int lignes = 0;
    for (auto _ : state) {
        w.CmdListeOk_Click();
        state.PauseTiming();
        lignes = w.GridV->Rows();
        w.CmdAnnV_Click();
        state.ResumeTiming();
    }
    state.counters["lignes"] = lignes;
}

// The window's two statements, with the range the measure types (the whole show) and its order.
void SoldListRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    sqlite3* db = ModVOLYRA::Db.handle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadAll(
            db,
            "SELECT v.NCage, Eleveur.Nom, Animaux.Nom, Animaux.Nom2, v.Paiment, v.TypeVente, v.Pve, v.Date, "
            "v.NFacture FROM ((Ventes AS v INNER JOIN InsDet ON v.NCage = InsDet.NCage) INNER JOIN Animaux "
            "ON InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle WHERE "
            "v.Date BETWEEN '2000-01-01 00:00:00' AND '2099-12-31 23:59:00' ORDER BY Eleveur.Nom, v.Date"));
        benchmark::DoNotOptimize(bench::ReadAll(
            db,
            "SELECT v.CodeEmb, Eleveur.Nom, Emballage.NomEmb, v.Paiment, v.TypeVente, v.Valeur, v.Date, "
            "v.NFacture FROM (VenteEmballage AS v INNER JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle) INNER "
            "JOIN Emballage ON v.CodeEmb = Emballage.CodeEmb WHERE v.Date BETWEEN '2000-01-01 00:00:00' "
            "AND '2099-12-31 23:59:00' ORDER BY Eleveur.Nom, v.Date"));
    }
}

} // namespace

int main(int argc, char** argv) {
    IsolatedHome home; // the registry, INI file and logs of the runs stay in a temporary folder
    ui::ScriptedDialogs questions;
    if (const int enfant = bench::RunFirstOpeningChild(argc, argv, Premieres()); enfant >= 0) {
        bench::CloseProgramShow();
        return enfant;
    }
    const int status = bench::Main(
        argc, argv,
        [] {
            SectionIni = QStringLiteral("VOLYRA");
            FichierIni = bench::Folder() + QStringLiteral("Volyra.INI");
            const auto ms = benchmark::kMillisecond;
            using Mesure = void (*)(benchmark::State&);
            const std::pair<const char*, Mesure> mesures[] = {{"PointsPerCage/Layer", PointsPerCageLayer},
                                                              {"PointsPerCage/Raw", PointsPerCageRaw},
                                                              {"Ranking/Layer", RankingLayer},
                                                              {"Ranking/Raw", RankingRaw},
                                                              {"AwardEntryOpen/Layer", AwardEntryOpenLayer},
                                                              {"AwardEntryOpen/Raw", AwardEntryOpenRaw},
                                                              {"AwardEntryReads/Layer", AwardEntryReadsLayer},
                                                              {"AwardEntryJump/Layer", AwardEntryJumpLayer},
                                                              {"AwardEntryJump/Raw", AwardEntryJumpRaw},
                                                              {"SaleDesk/Layer", SaleDeskLayer},
                                                              {"SaleDesk/Raw", SaleDeskRaw},
                                                              {"SalesRegister/Layer", SalesRegisterLayer},
                                                              {"SalesRegister/Raw", SalesRegisterRaw},
                                                              {"SoldList/Layer", SoldListLayer},
                                                              {"SoldList/Raw", SoldListRaw}};
            for (int cages : bench::Sizes)
                for (const auto& [nom, f] : mesures)
                    benchmark::RegisterBenchmark(nom, f)->Arg(cages)->Unit(ms);
            // The first opening in a process, through its event loop until painted, at the goals' size.
            for (const char* nom : {"SalesRegister/Layer", "SalesRegister/Raw"})
                benchmark::RegisterBenchmark(
                    (std::string("First") + nom).c_str(),
                    [nom](benchmark::State& state) {
                        bench::TimeFirstOpening(state, nom,
                                                bench::CopyOfShow(20000, QStringLiteral("premiere.mdb")));
                    })
                    ->UseManualTime()
                    ->Iterations(5)
                    ->Unit(ms);
        },
        true);
    bench::CloseProgramShow();
    return status;
}
