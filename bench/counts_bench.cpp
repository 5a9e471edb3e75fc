// Each count of the counts window on the generated show (3,000 breeders, 20,000 cages), beside
// the raw SQL of the same grouping stepped straight, and again beside another station (a process
// of its own) that commits one cage's sale price, a column no count reads, every 20 ms and every
// 200 ms; each count is meant to stay under 0.5 s, and beside that station within 1.5 times its
// time alone. The ratios at the end.
#include "app/counts/comptages.h"
#include "app/counts/journal.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace VolyraCounts;

// One count under its two forms. The std::function takes no argument, so calls with different
// parameters, such as ListeParCode and ListeParMode, fit one table and Couche can time them all
// the same way.
struct Compte {
    const char* nom;
    std::function<Lignes()> couche;
    const char* brut; // the grouping alone, every column read
};

// The lambdas read ModVOLYRA::Db when they are called, not when the table is built, so the table
// can exist before main opens the show. The array must outlive main's registration callback,
// because each registered benchmark keeps a pointer to its entry.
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
         // Only there to satisfy the call; the value is dropped and the rows alone are measured.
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

// Also runs inside AcotePoste, so a count alone and a count beside the station go through the same
// timed loop. An empty result is reported as an error, since a time over no rows would mean
// nothing.
void Couche(benchmark::State& state, const Compte* c) {
    for (auto _ : state) {
        const Lignes l = c->couche();
        if (l.empty()) state.SkipWithError("no row");
        benchmark::DoNotOptimize(l.data());
    }
}

// Path of the copied show, set in main's registration callback and handed by AcotePoste to the
// station, so that both processes work on the same file. In the station's own process it stays
// empty: Poste gets the path as its argument.
QString Show;

// The other station: one cage's sale price committed every `pas` ms, until its input closes; it
// says "pret" after its first commit and how many it made at its end.
int Poste(const QString& show, int pas) {
    dao::Database db = dao::DBEngine::OpenDatabase(show);
    // The updates below compute their ids from the lowest CageID and the row count, so the table
    // must hold at least one cage (the count is a divisor) and the ids must run without gaps,
    // otherwise an update matches no row.
    const qlonglong premiere = db.Scalar(QStringLiteral("SELECT min(CageID) FROM InsDet")).toLongLong();
    const qlonglong cages = db.Scalar(QStringLiteral("SELECT count(*) FROM InsDet")).toLongLong();
    for (qlonglong n = 0;; ++n) {
        // Prices cycle from 1 to 50 and the cage jumps by 7919, wrapping at the count. With 20,000
        // cages, n = 1 writes 2 to the first id + 7919, and n = 3 writes 4 to the first id + 3757
        // (23757 - 20000).
        db.Execute(QStringLiteral("UPDATE InsDet SET Pve = ? WHERE CageID = ?"),
                   {double(n % 50 + 1), premiere + (n * 7919) % cages}, dao::dbFailOnError);
        if (n == 0) std::printf("pret\n");
        // Standard output is a pipe here and so is buffered: without the flush "pret" would stay
        // in the buffer and AcotePoste would wait out its 30 seconds.
        std::fflush(stdout);
        pollfd entree{STDIN_FILENO, POLLIN, 0};
        // The poll is both the pause and the stop signal: 0 means `pas` ms went by in silence, so
        // commit again; anything else, such as the parent closing the pipe, ends the loop. n
        // counts from 0, hence n + 1 commits.
        if (::poll(&entree, 1, pas) != 0) {
            std::printf("%lld\n", n + 1);
            return 0;
        }
    }
}

// The count while that station commits every `pas` ms.
void AcotePoste(benchmark::State& state, const Compte* c, int pas) {
    QProcess poste;
    poste.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--poste"), Show, QString::number(pas)});
    // Reading the "pret" line here has two uses: timing starts only once the station has really
    // committed, and the line is gone from the output, which leaves only the total for the readAll
    // below.
    if (!poste.waitForReadyRead(30000) || !poste.readLine().startsWith("pret")) {
        state.SkipWithError("the other station did not start");
        return;
    }
    Couche(state, c);
    // Closing the pipe wakes the station's poll; it then prints its total and exits, so the wait
    // must come before the output and the exit code are read.
    poste.closeWriteChannel();
    poste.waitForFinished(30000);
    state.counters["commits"] = poste.readAll().trimmed().toDouble();
    if (poste.exitCode() != 0) state.SkipWithError("the other station failed");
}

void Brut(benchmark::State& state, const Compte* c) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // Prepared once outside the loop: the measure covers stepping and reading the rows, not
    // parsing the SQL.
    sqlite3_stmt* s = bench::Prepare(db, QString::fromUtf8(c->brut));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN");
        while (sqlite3_step(s) == SQLITE_ROW) bench::ReadRow(s);
        // Makes the statement ready to run again from its first row in the next iteration, and
        // ends its read before the COMMIT.
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
    }
    sqlite3_finalize(s);
}

// The balance journal of every participant, against the same join read straight.
void JournalLayer(benchmark::State& state) {
    for (auto _ : state) {
        // Stricter than Couche: a journal of a single row also counts as having no participant.
        const auto l = Journal(ModVOLYRA::Db, FiltreJournal::Tous, {});
        if (l.size() < 2) state.SkipWithError("no participant");
        benchmark::DoNotOptimize(l.data());
    }
}

void JournalRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // ChampsMontants is spliced between two commas, so it must be a bare column list. The LEFT
    // JOIN keeps participants who have no InsEnt row.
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
    // The program starts itself again as the station, so this test must come before bench::Main
    // sees the arguments.
    if (argc == 4 && std::strcmp(argv[1], "--poste") == 0) {
        QCoreApplication app(argc, argv);
        return Poste(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    const int status = bench::Main(argc, argv, [] {
        // A copy, because the stations commit prices into the file.
        Show = bench::CopyOfShow(bench::ShowSize{}.cages, QStringLiteral("counts.mdb"));
        bench::OpenProgramShow(Show, {});
        const auto ms = benchmark::kMillisecond;
        for (const Compte& c : Comptes) {
            // Real time, so that waiting on the other station counts too, and the same 30
            // iterations for each variant. The names come out as CountType/Layer,
            // CountType/Beside20ms and CountType/Raw.
            benchmark::RegisterBenchmark((std::string("Count") + c.nom + "/Layer").c_str(), Couche, &c)
                ->Unit(ms)
                ->Iterations(30)
                ->UseRealTime();
            for (int pas : {20, 200})
                benchmark::RegisterBenchmark(
                    (std::string("Count") + c.nom + "/Beside" + std::to_string(pas) + "ms").c_str(),
                    AcotePoste, &c, pas)
                    ->Unit(ms)
                    ->Iterations(30)
                    ->UseRealTime();
            benchmark::RegisterBenchmark((std::string("Count") + c.nom + "/Raw").c_str(), Brut, &c)
                ->Unit(ms)
                ->Iterations(30)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark("CountJournal/Layer", JournalLayer)
            ->Unit(ms)
            ->Iterations(30)
            ->UseRealTime();
        benchmark::RegisterBenchmark("CountJournal/Raw", JournalRaw)->Unit(ms)->Iterations(30)->UseRealTime();
    });
    bench::CloseProgramShow();
    return status;
}
