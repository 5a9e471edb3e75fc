// Each count of the counts window on the generated show (3,000 breeders, 20,000 cages), beside
// the raw SQL of the same grouping stepped straight; each count is meant to stay under 0.5 s.
// The ratios at the end.
#include "app/counts/comptages.h"
#include "app/counts/journal.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using namespace VolyraCounts;

struct Compte {
    const char* nom;
    std::function<Lignes()> couche;
    const char* brut; // the grouping alone, every column read
};

const Compte Comptes[] = {
    {"Type", [] { return CompteParType(ModVOLYRA::Db); },
     "SELECT InsDet.Type, Count(InsDet.Type), TypeCage.Nom FROM InsDet LEFT JOIN TypeCage ON InsDet.Type = "
     "TypeCage.Type GROUP BY InsDet.Type ORDER BY InsDet.Type"},
    {"Taille", [] { return CompteParTaille(ModVOLYRA::Db); },
     "SELECT Taille, Count(Taille) FROM InsDet GROUP BY Taille ORDER BY Taille"},
    {"Age", [] { return CompteAdulteJeune(ModVOLYRA::Db); },
     "SELECT Jeune, Count(*) FROM InsDet GROUP BY Jeune ORDER BY Jeune"},
    {"Code",
     [] {
         long n = 0;
         return ListeParCode(ModVOLYRA::Db, n);
     },
     "SELECT InsDet.CodeAni, Count(InsDet.CodeAni), Animaux.Nom, Animaux.Nom2 FROM InsDet LEFT JOIN Animaux "
     "ON "
     "InsDet.CodeAni = Animaux.CodeAni GROUP BY InsDet.CodeAni ORDER BY InsDet.CodeAni"},
    {"Categorie", [] { return ListeParCategorie(ModVOLYRA::Db); },
     "SELECT substr(CodeAni, 1, 2), Count(CodeEle), Taille, Sum(PrV) FROM InsDet GROUP BY substr(CodeAni, 1, "
     "2), "
     "Taille ORDER BY 1"},
    {"Eleveur", [] { return CompteParEleveur(ModVOLYRA::Db); },
     "SELECT Eleveur.Nom, Count(InsDet.CodeEle) FROM InsDet INNER JOIN Eleveur ON InsDet.CodeEle = "
     "Eleveur.CodeEle "
     "GROUP BY Eleveur.Nom"},
    {"Societe", [] { return CompteParSociete(ModVOLYRA::Db); },
     "SELECT Societe.NomSoc, Count(InsDet.CodeEle) FROM (InsDet LEFT JOIN Eleveur ON InsDet.CodeEle = "
     "Eleveur.CodeEle) LEFT JOIN Societe ON Eleveur.NSoc = Societe.NSoc GROUP BY Societe.NomSoc"},
    {"EleveurSociete", [] { return CompteEleveurSociete(ModVOLYRA::Db); },
     "SELECT Societe.NomSoc, Count(Eleveur.CodeEle) FROM Societe INNER JOIN Eleveur ON Societe.NSoc = "
     "Eleveur.NSoc "
     "WHERE Eleveur.Prt <> 0 GROUP BY Societe.NomSoc ORDER BY 2 DESC"},
    {"Mode", [] { return ListeParMode(ModVOLYRA::Db, false); },
     "SELECT InsEnt.ModeExp, Eleveur.Pol, Eleveur.Nom, Eleveur.CdP, Eleveur.Ville, InsEnt.Nbc, G.Nom FROM "
     "InsEnt "
     "INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle LEFT JOIN Eleveur AS G ON G.CodeEle = "
     "InsEnt.Grp "
     "ORDER BY InsEnt.ModeExp, Eleveur.CdP, Eleveur.Nom"},
};

void Couche(benchmark::State& state, const Compte* c) {
    for (auto _ : state) {
        const Lignes l = c->couche();
        if (l.empty()) state.SkipWithError("no row");
        benchmark::DoNotOptimize(l.data());
    }
}

void Brut(benchmark::State& state, const Compte* c) {
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* s = bench::Prepare(db, QString::fromUtf8(c->brut));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN");
        while (sqlite3_step(s) == SQLITE_ROW) bench::ReadRow(s);
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
    }
    sqlite3_finalize(s);
}

// The balance journal of every participant, against the same join read straight.
void JournalLayer(benchmark::State& state) {
    for (auto _ : state) {
        const auto l = Journal(ModVOLYRA::Db, FiltreJournal::Tous, {});
        if (l.size() < 2) state.SkipWithError("no participant");
        benchmark::DoNotOptimize(l.data());
    }
}

void JournalRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* s = bench::Prepare(
        db, QStringLiteral("SELECT Eleveur.Pol, Eleveur.Nom, InsEnt.CodeEle, ") + ModVOLYRA::ChampsMontants +
                QStringLiteral(", InsEnt.Txt FROM Eleveur LEFT JOIN InsEnt ON InsEnt.CodeEle = "
                               "Eleveur.CodeEle WHERE Eleveur.Prt <> 0 ORDER BY Eleveur.Nom"));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN");
        while (sqlite3_step(s) == SQLITE_ROW) bench::ReadRow(s);
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
    }
    sqlite3_finalize(s);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        bench::OpenProgramShow(bench::CopyOfShow(bench::ShowSize{}.cages, QStringLiteral("counts.mdb")), {});
        const auto ms = benchmark::kMillisecond;
        for (const Compte& c : Comptes) {
            benchmark::RegisterBenchmark((std::string("Count") + c.nom + "/Layer").c_str(), Couche, &c)
                ->Unit(ms)
                ->Iterations(10)
                ->UseRealTime();
            benchmark::RegisterBenchmark((std::string("Count") + c.nom + "/Raw").c_str(), Brut, &c)
                ->Unit(ms)
                ->Iterations(10)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark("CountJournal/Layer", JournalLayer)
            ->Unit(ms)
            ->Iterations(10)
            ->UseRealTime();
        benchmark::RegisterBenchmark("CountJournal/Raw", JournalRaw)->Unit(ms)->Iterations(10)->UseRealTime();
    });
    bench::CloseProgramShow();
    return status;
}
