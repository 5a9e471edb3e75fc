// The user's registry file read by every program at its start, and written whole by every
// setting saved: a read of a deep file and of large ones, at the bounds and beyond them (refused
// at once), and a write into a large one. Each read parses the file again (its time stamp moved
// between rounds), and its time grows as the file does.
#include "platform/registry/registry.h"
#include "platform/registry/tests/fichiers.h"
#include "platform/shell/tests/isolated_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace registry;

// Kinds: 0 one key `n` levels deep (3 bytes a level), 1 `n` keys side by side, 2 `n` values in
// one key, 3 six values of `n` characters each (six times 10,000,000: a 60 MB file).
QByteArray Contenu(int genre, int n) {
    switch (genre) {
    case 0:
        return registre_fichiers::Profond(n);
    case 1:
        return registre_fichiers::Cles(n);
    case 2:
        return registre_fichiers::Valeurs(n, 6);
    default:
        return registre_fichiers::Valeurs(6, n);
    }
}

struct Fichier {
    IsolatedHome home;
    explicit Fichier(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(UserFile()).path());
        QFile f(UserFile());
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    // A new time stamp: the next read parses the file again.
    void Touche() {
        static long tour = 0;
        const timespec t[2] = {{0, UTIME_OMIT}, {1000000000L + ++tour, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(UserFile()).constData(), t, 0);
    }
};

void Lecture(benchmark::State& state) {
    const QByteArray bytes = Contenu(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Fichier f(bytes);
    const bool refuse = UserFileDamaged();
    for (auto _ : state) {
        state.PauseTiming();
        f.Touche();
        state.ResumeTiming();
        if (UserFileDamaged() != refuse) state.SkipWithError("lecture");
    }
    state.SetLabel(refuse ? "refusé" : "lu");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One value written into the file: read (once, the stamp then its own), changed, written whole.
void Ecriture(benchmark::State& state) {
    const QByteArray bytes = Contenu(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Fichier f(bytes);
    Key k;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4.7"), k) != ERROR_SUCCESS)
        state.SkipWithError("clé");
    int n = 0;
    for (auto _ : state)
        if (RegSetValueEx(k, QStringLiteral("Parametrage"), Value::Dword(++n)) != ERROR_SUCCESS)
            state.SkipWithError("écriture");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(Lecture)
    ->ArgNames({"genre", "n"})
    ->Args({0, 512})
    ->Args({0, 3000})
    ->Args({1, 10000})
    ->Args({1, 30000})
    ->Args({1, 99999})
    ->Args({1, 150000})
    ->Args({2, 10000})
    ->Args({2, 99999})
    ->Args({2, 400000})
    ->Args({2, 2500000})
    ->Args({3, 1000000})
    ->Args({3, 10000000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Ecriture)
    ->ArgNames({"genre", "n"})
    ->Args({0, 511})
    ->Args({1, 10000})
    ->Args({1, 99998})
    ->Args({2, 99999})
    ->Args({3, 1000000})
    ->Args({3, 10000000})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // What a refused file writes to the log, once a round: not the measure.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
