// Printouts drawn through the cell rule, to a PDF file on the generated show, each beside the
// read it needs: the judging sheets (every cage that has a judge, three blocks a landscape page,
// plain and with the weight column), the plain list of the cages for sale and one designed page
// per cage for sale (every field shown). Their pages are painted on several threads at the end of
// the job: CPU time is the process's.
#include "app/judges/feuilles.h"
#include "app/lists/pages.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "platform/print/printer.h"

#include <QDateTime>
#include <QFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// Each Layer measure reads its cages from ModVOLYRA::Db and prints them inside SurPdf, while the
// Raw measures do only the reads, so the gap between the two is layout, drawing and the PDF. The
// measures share the program's single printer and its open show, which is why SurPdf swaps the
// device and puts it back around each job. main registers them for two show sizes, wrapped so that
// the right show is open before a measure starts its loop. The show is closed once bench::Main has
// returned.
constexpr qint32 DerniereCage = 999999;

QString Pdf(const char* nom) {
    return bench::Folder() + QString::fromLatin1(nom) + QStringLiteral(".pdf");
}

// Runs `imprime` with the program's printer on the PDF file, the device before it put back.
template <class F> void SurPdf(benchmark::State& state, const QString& path, F&& imprime) {
    // The exchange hands back the device in place, and avant owns it until it is returned to the
    // printer below. Both exchanges happen in the timed loop.
    std::unique_ptr<print::Backend> avant = print::printer().ExchangeBackend(print::PdfFile(path));
    imprime();
    print::printer().ExchangeBackend(std::move(avant));
    if (!QFile::exists(path)) state.SkipWithError("no PDF written");
}

// The flag sets both the option and the file name, so the plain and weight variants write separate
// PDFs.
void Feuilles(benchmark::State& state, bool poids) {
    VolyraJudges::OptionsFeuilles o;
    o.Poids = poids;
    const QString path = Pdf(poids ? "FeuillesPoids" : "Feuilles");
    for (auto _ : state)
        SurPdf(state, path, [&] {
            print::Printer& p = print::printer();
            // Set before Dispose is called, because the block layout is computed from the page
            // width and height the printer reports.
            p.SetOrientation(print::OrientationLandscape);
            p.SetFontName(QStringLiteral("Arial"));
            p.SetFontSize(12);
            const auto cages = VolyraJudges::CagesAJuger(ModVOLYRA::Db, false);
            // An empty result means the blocks do not fit the page. ImprimeFeuilles needs a real
            // layout, so the run stops with an exception instead.
            const auto d = VolyraJudges::Dispose(o, p.ScaleWidth(), p.ScaleHeight(), ModVOLYRA::MargeGauche);
            if (!d) throw std::runtime_error("the blocks do not fit");
            VolyraJudges::ImprimeFeuilles(p, cages, o, *d, VolyraJudges::NomsJuges(ModVOLYRA::Db),
                                          QStringLiteral("Société avicole de la Région"));
            // The printer is shared by the measures, so it goes back to portrait for the next job.
            p.SetOrientation(print::OrientationPortrait);
        });
}

// The same two reads as in Feuilles, repeated without a page, with their sizes consumed so that
// the results count as used.
void FeuillesRaw(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(VolyraJudges::CagesAJuger(ModVOLYRA::Db, false).size());
        benchmark::DoNotOptimize(VolyraJudges::NomsJuges(ModVOLYRA::Db).size());
    }
}

// Every field of the page shown, the designed page's fields where a secretary puts them.
VolyraLists::PageVente Mise() {
    VolyraLists::PageVente page;
    // Titles and places go together by index: entry 2 is "Cage", at PosH 30 and PosL 10 with size
    // 28. Both tables hold eight entries, so NbrChamps must not exceed eight.
    const char* titres[] = {"Associati", "Texte Haut", "Cage",    "Type Cage",
                            "Animal",    "Prix Vente", "Eleveur", "Texte Bas"};
    const double places[][3] = {{5, 10, 16},  {15, 10, 12}, {30, 10, 28}, {30, 50, 14},
                                {45, 10, 18}, {60, 10, 16}, {60, 50, 14}, {70, 10, 10}};
    for (size_t n = 0; n < VolyraLists::NbrChamps; ++n) {
        VolyraLists::ChampPage c;
        c.Titre = QString::fromLatin1(titres[n]);
        c.Aff = true;
        c.PosH = places[n][0];
        c.PosL = places[n][1];
        c.Size = places[n][2];
        c.Bold = n == 2;
        page.Champs[n] = c;
    }
    // Entry 5 is "Prix Vente". It can be reached through the arrow only because the loop above has
    // filled it.
    page.Champs[5]->Constante = QStringLiteral("Prix :");
    page.Debut = QStringLiteral("Cage à vendre\r\nS'adresser au secrétariat");
    page.Fin = QStringLiteral("Merci de votre visite");
    return page;
}

void ListeVente(benchmark::State& state) {
    const VolyraLists::PageVente page = Mise();
    VolyraLists::ReglagesListe r;
    // Taken once, before the loop, so that each iteration prints the same moment.
    r.Maintenant = QDateTime::currentDateTime();
    const QString path = Pdf("ListeVente");
    for (auto _ : state)
        SurPdf(state, path, [&] {
            // The range from 0 to DerniereCage covers every cage number of the shows used here.
            // The read is inside the timed job, as in the other Layer measures.
            VolyraLists::ImprimeListe(VolyraLists::CagesAVendre(ModVOLYRA::Db, 0, DerniereCage), page,
                                      QStringLiteral("Société avicole de la Région"), 2, r, {});
        });
}

void PagesVente(benchmark::State& state) {
    const VolyraLists::PageVente page = Mise();
    const QString path = Pdf("PagesVente");
    for (auto _ : state)
        SurPdf(state, path, [&] {
            VolyraLists::ImprimePages(VolyraLists::CagesAVendre(ModVOLYRA::Db, 0, DerniereCage), page,
                                      QStringLiteral("Société avicole de la Région"), 2, {});
        });
}

// SaleList and SalePages start from this same read, so it serves as the reference for both.
void VenteRaw(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(VolyraLists::CagesAVendre(ModVOLYRA::Db, 0, DerniereCage).size());
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(
        argc, argv,
        [] {
            const auto ms = benchmark::kMillisecond;
            for (int cages : bench::Sizes) {
                if (cages != 5000 && cages != 20000) continue;
                // The returned function runs after this loop has ended, so it holds cages and
                // mesure by value. Opening the show comes before the measure's own loop and is
                // therefore not timed.
                const auto ouvre = [cages](auto mesure) {
                    return [cages, mesure](benchmark::State& state) {
                        bench::OpenProgramShowOf(cages, {});
                        mesure(state);
                    };
                };
                // Two iterations are fixed because a whole print job is long. Process CPU time is
                // needed since the painting threads would be missed by the main thread's clock.
                benchmark::RegisterBenchmark("JudgingSheets/Layer",
                                             ouvre([](benchmark::State& s) { Feuilles(s, false); }))
                    ->Arg(cages)
                    ->Unit(ms)
                    ->Iterations(2)
                    ->MeasureProcessCPUTime();
                benchmark::RegisterBenchmark("JudgingSheetsWeight/Layer",
                                             ouvre([](benchmark::State& s) { Feuilles(s, true); }))
                    ->Arg(cages)
                    ->Unit(ms)
                    ->Iterations(2)
                    ->MeasureProcessCPUTime();
                // The read is short, so the library chooses the number of iterations.
                benchmark::RegisterBenchmark("JudgingSheets/Raw", ouvre(FeuillesRaw))->Arg(cages)->Unit(ms);
                benchmark::RegisterBenchmark("SaleList/Layer", ouvre(ListeVente))
                    ->Arg(cages)
                    ->Unit(ms)
                    ->Iterations(2)
                    ->MeasureProcessCPUTime();
                benchmark::RegisterBenchmark("SalePages/Layer", ouvre(PagesVente))
                    ->Arg(cages)
                    ->Unit(ms)
                    ->Iterations(2)
                    ->MeasureProcessCPUTime();
                benchmark::RegisterBenchmark("SaleList/Raw", ouvre(VenteRaw))->Arg(cages)->Unit(ms);
            }
        },
        true);
    bench::CloseProgramShow();
    return status;
}
