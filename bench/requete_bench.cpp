// SQLVolyra's loading of a query file of CR LF lines (read, empty lines dropped, line ends as the
// SQL box takes them) up to the largest it takes: the time grows as the number of lines does.
#include "tools/sqlvolyra/console.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void Chargement(benchmark::State& state) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("script.Req"));
    const QByteArray ligne = "INSERT INTO Eleveur (Nom) VALUES ('Dupont');\r\n\r\n";
    {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("fichier");
        f.write(ligne.repeated(state.range(0) / ligne.size()));
    }
    for (auto _ : state) {
        const QString texte = sqlvolyra::TexteDuChamp(sqlvolyra::LitFichierRequete(chemin));
        benchmark::DoNotOptimize(texte.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Chargement)
    ->ArgName("octets")
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(sqlvolyra::TailleMaxFichierRequete)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
