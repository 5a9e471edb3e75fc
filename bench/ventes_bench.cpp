// Recording a cage sale at the desk (the cage sought, priced, the line, credit, cage and rings
// written in one transaction, the invoice number from the counter) and closing an invoice (the
// buyer's purchase and his retained purchases), on the generated 20,000-cage show, beside the
// raw SQL each needs on the same connection. Each should stay well under 50 ms; the ratios at
// the end.
#include "app/sales/ventes.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using namespace VolyraSales;

const bench::ShowSize Size;
// Fixed rather than left to the library: each pass of a sale measure uses up 50 cages, and main
// loads 4 × 50 = 200, enough for two passes of both sale measures.
constexpr int Iterations = 50;
constexpr int16_t Buyer = 2900; // a buyer of the show without a sale
std::vector<int32_t> Free;      // cages not sold yet, each sold once
// Never set back, so SaleRaw goes on from the cage where SaleLayer stopped and no measure meets a
// cage already sold.
size_t Next = 0;

// Hands out the next number from Free. When the list runs out it marks the measure as failed and
// returns 0, which stands for no cage.
int32_t NextCage(benchmark::State& state) {
    if (Next >= Free.size()) {
        state.SkipWithError("no unsold cage left");
        return 0;
    }
    return Free[Next++];
}

void SaleLayer(benchmark::State& state) {
    for (auto _ : state) {
        // Choosing the cage and filling in the entry stay outside the timing; only EnregistreVente
        // and the check of its answer are timed.
        state.PauseTiming();
        SaisieVente s;
        s.ncage = NextCage(state);
        s.prv = dao::Currency::fromInt(25);
        s.facteur = 1.15;
        s.codeAch = Buyer;
        s.paiement = QStringLiteral("R");
        state.ResumeTiming();
        const BilanVente b = EnregistreVente(ModVOLYRA::Db, s);
        // A refused sale would be timed as if it had been recorded, so any refusal turns the
        // measure into an error carrying its reason.
        if (b.refus != RefusVente::Aucun) state.SkipWithError(b.raison.toUtf8().constData());
    }
}

// Runs a statement to its end; a failing one stops the program, so no raw measure times a
// statement that wrote nothing.
void Step(sqlite3_stmt* s) {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) bench::ReadRow(s);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "ventes_bench: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
        std::exit(1);
    }
    // Resetting lets the next iteration bind new values; SQLite would reject a bind on a statement
    // still in progress.
    sqlite3_reset(s);
}

// The same statements written straight, in one immediate transaction.
void SaleRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // All the statements are prepared once, before the loop, so the raw figure holds their
    // execution and not their compilation.
    sqlite3_stmt* cage = bench::Prepare(
        db, QStringLiteral(
                "SELECT CageID, CodeEle, CodeAni, Type, CDV, Prv, Pve, Vendu, NbrVente, NRec FROM InsDet "
                "WHERE NCage = ? ORDER BY CageID"));
    sqlite3_stmt* type = bench::Prepare(db, QStringLiteral("SELECT VteM, Nom FROM TypeCage WHERE Type = ?"));
    sqlite3_stmt* rings = bench::Prepare(
        db, QStringLiteral("SELECT BagueID, CodeAch FROM Bague WHERE CageID = ? ORDER BY BagueID"));
    sqlite3_stmt* header =
        bench::Prepare(db, QStringLiteral("SELECT CDV, CUV, CuVDev FROM InsEnt WHERE CodeEle = ?"));
    sqlite3_stmt* counter =
        bench::Prepare(db, QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'FACTURE'"));
    sqlite3_stmt* counterWrite =
        bench::Prepare(db, QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = 'FACTURE'"));
    // The exhibitor of the cage is credited with the 25 of Prv, not with the 28.75 written in Pve.
    sqlite3_stmt* credit = bench::Prepare(
        db, QStringLiteral("UPDATE InsEnt SET CUV = CUV + 25, CuVDev = CuVDev + 25 WHERE CodeEle = ?"));
    // The same amounts as SaleLayer's entry: 25 × 1.15 = 28.75.
    sqlite3_stmt* sold = bench::Prepare(
        db,
        QStringLiteral("UPDATE InsDet SET Vendu = -1, NbrVente = NbrVente + 1, Prv = 25, Pve = 28.75 WHERE "
                       "CageID = ?"));
    sqlite3_stmt* ring =
        bench::Prepare(db, QStringLiteral("UPDATE Bague SET CodeAch = ?, NFacture = ? WHERE CageID = ?"));
    sqlite3_stmt* line = bench::Prepare(
        db, QStringLiteral(
                "INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) "
                "VALUES (?, 'Ve', ?, 'R', 28.75, ?, ?, 0)"));
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t n = NextCage(state);
        state.ResumeTiming();
        // IMMEDIATE takes the write lock before the first read, so no other connection can change
        // the counter between its reading and its update.
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(cage, 1, n);
        // Stepped by hand and not through Step, which resets at the end: the id, the breeder and
        // the type must be read while the row is current.
        sqlite3_step(cage);
        const sqlite3_int64 id = sqlite3_column_int64(cage, 0);
        const int ele = sqlite3_column_int(cage, 1);
        bench::ReadRow(cage);
        // The text pointer is valid only until the statement is stepped or reset; fromUtf8 copies
        // it, so the reset can follow.
        bench::BindRaw(type, 1,
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cage, 3))));
        sqlite3_reset(cage);
        Step(type);
        sqlite3_bind_int64(rings, 1, id);
        Step(rings);
        sqlite3_bind_int(header, 1, ele);
        Step(header);
        // Also stepped by hand, to read the value before the reset. The counter holds the last
        // number given: at 1200, this sale gets 1201 and 1201 is written back.
        sqlite3_step(counter);
        const int facture = sqlite3_column_int(counter, 0) + 1;
        sqlite3_reset(counter);
        sqlite3_bind_int(counterWrite, 1, facture);
        Step(counterWrite);
        sqlite3_bind_int(credit, 1, ele);
        Step(credit);
        sqlite3_bind_int64(sold, 1, id);
        Step(sold);
        sqlite3_bind_int(ring, 1, Buyer);
        sqlite3_bind_int(ring, 2, facture);
        sqlite3_bind_int64(ring, 3, id);
        Step(ring);
        sqlite3_bind_int(line, 1, n);
        bench::BindRaw(line, 2, QDateTime::currentDateTime());
        sqlite3_bind_int(line, 3, facture);
        sqlite3_bind_int(line, 4, Buyer);
        Step(line);
        bench::Exec(db, "COMMIT");
    }
    // A statement left unfinalized would keep the connection from closing completely.
    for (sqlite3_stmt* s : {cage, type, rings, header, counter, counterWrite, credit, sold, ring, line})
        sqlite3_finalize(s);
}

void CloseLayer(benchmark::State& state) {
    // The same buyer is closed at each iteration, on the purchases that the sale measures gave
    // him.
    for (auto _ : state) ClotureFacture(ModVOLYRA::Db, Buyer, true, true);
}

void CloseRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* buyer =
        bench::Prepare(db, QStringLiteral("UPDATE Eleveur SET Achat = -1, DerAchat = ? WHERE CodeEle = ?"));
    sqlite3_stmt* cages = bench::Prepare(
        db, QStringLiteral(
                "SELECT Sum(Pve) FROM Ventes WHERE CodeAch = ? AND TypeVente = 'Ve' AND Paiment = 'R'"));
    sqlite3_stmt* annexes =
        bench::Prepare(db, QStringLiteral("SELECT Sum(Valeur) FROM VenteEmballage WHERE CodeAch = ? AND "
                                          "TypeVente = 'Ve' AND Paiment = 'R'"));
    sqlite3_stmt* header = bench::Prepare(db, QStringLiteral("SELECT Achat FROM InsEnt WHERE CodeEle = ?"));
    sqlite3_stmt* write = bench::Prepare(db, QStringLiteral("UPDATE InsEnt SET Achat = ? WHERE CodeEle = ?"));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN IMMEDIATE");
        // Midnight of the current day: the purchase date is stored without a time, unlike the sale
        // line's.
        bench::BindRaw(buyer, 1, QDateTime(QDate::currentDate(), QTime(0, 0)));
        sqlite3_bind_int(buyer, 2, Buyer);
        Step(buyer);
        double total = 0;
        // A Sum without GROUP BY gives exactly one row, so one step is enough. With no matching
        // line it is NULL, which reads as 0.0 and leaves the total unchanged. Fifty lines from
        // SaleRaw still marked 'R' add 50 × 28.75 = 1437.50.
        for (sqlite3_stmt* s : {cages, annexes}) {
            sqlite3_bind_int(s, 1, Buyer);
            sqlite3_step(s);
            total += sqlite3_column_double(s, 0);
            sqlite3_reset(s);
        }
        sqlite3_bind_int(header, 1, Buyer);
        Step(header);
        sqlite3_bind_double(write, 1, total);
        sqlite3_bind_int(write, 2, Buyer);
        Step(write);
        bench::Exec(db, "COMMIT");
    }
    for (sqlite3_stmt* s : {buyer, cages, annexes, header, write}) sqlite3_finalize(s);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        // SaleRaw updates the FACTURE row but never inserts it, so it must exist before the first
        // sale; it starts at the show's number of sales, and the first invoice takes the number
        // after it.
        bench::OpenProgramShow(
            bench::CopyOfShow(Size.cages, QStringLiteral("ventes.mdb")),
            {{QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge vente"), 1.15},
             {QStringLiteral("N°"), QStringLiteral("FACTURE"),
              QStringLiteral("Dernier N° de facture pour vente cages"), double(Size.sales)}});
        for (const char* t : {"A", "B", "C"})
            ModVOLYRA::Db.Execute(
                QStringLiteral("INSERT INTO TypeCage (Type, Nom, Prix, NbrA, VteM, NomCourt) VALUES "
                               "(?, ?, 2, 1, 0, ?)"),
                {QString::fromLatin1(t), QStringLiteral("Type ") + QString::fromLatin1(t),
                 QString::fromLatin1(t)},
                dao::dbFailOnError);
        // Read once the show is open and before any measure runs, in CageID order, so the sales
        // take the same cages on each fresh copy.
        for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
                 QStringLiteral("SELECT NCage FROM InsDet WHERE Vendu = 0 ORDER BY CageID LIMIT ?"),
                 dao::dbOpenSnapshot, {4 * Iterations});
             !rs.Eof(); rs.MoveNext())
            Free.push_back(rs.Value(0).toInt());
        const auto ms = benchmark::kMillisecond;
        using Mesure = void (*)(benchmark::State&);
        // Registration order matters: the sales run first, so that the closings find purchases to
        // add up for Buyer.
        const std::pair<const char*, Mesure> mesures[] = {{"DeskSale/Layer", SaleLayer},
                                                          {"DeskSale/Raw", SaleRaw},
                                                          {"DeskClose/Layer", CloseLayer},
                                                          {"DeskClose/Raw", CloseRaw}};
        // Real time counts the waits on the disk at each commit, which CPU time would leave out.
        for (const auto& [name, f] : mesures)
            benchmark::RegisterBenchmark(name, f)->Unit(ms)->Iterations(Iterations)->UseRealTime();
    });
    bench::CloseProgramShow();
    return status;
}
