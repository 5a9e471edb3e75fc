// The settings file functions on a file of one long line, as a damaged or hand-made file may be:
// a read of a key it does not hold and a write of one key, at three sizes. Each call reads the
// whole file, and its time grows as the file does, up to the 8 MB beyond which a file is not read.
#include "platform/profile/profile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Kinds: 0 a key whose value is the long line, 1 a line that is no key (no "="), 2 the same in
// the ANSI code page (a byte that is not UTF-8 at its end), 3 a line of accented letters in the
// code page, 4 the key of kind 0 saved as UTF-16 with its mark (the size counts its bytes).
QByteArray Contenu(int genre, qsizetype taille) {
    const QByteArray ligne(taille, 'x');
    switch (genre) {
    case 0:
        return "[VOLYRA]\r\nFichier=" + ligne + "\r\n";
    case 1:
        return "[VOLYRA]\r\n" + ligne + "\r\n";
    case 2:
        return "[VOLYRA]\r\n" + ligne + "\xE9\r\n";
    case 3:
        return "[VOLYRA]\r\n" + QByteArray(taille, '\xE9') + "\r\n";
    default: {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return "\xFF\xFE" + QByteArray(utf16(QString::fromLatin1(
                                "[VOLYRA]\r\nFichier=" + ligne.left(taille / 2) + "\r\n")));
    }
    }
}

struct Fichier {
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("Volyra.INI"));
    Fichier(int genre, qsizetype taille) {
        QFile f(chemin);
        if (f.open(QIODevice::WriteOnly)) f.write(Contenu(genre, taille));
    }
};

void Lecture(benchmark::State& state) {
    Fichier f(static_cast<int>(state.range(0)), state.range(1));
    for (auto _ : state) {
        const QString v = profile::GetPrivateProfileString(QStringLiteral("VOLYRA"), QStringLiteral("MnuAff"),
                                                           QStringLiteral("DEF"), 100, f.chemin);
        if (v != QLatin1String("DEF")) state.SkipWithError("lecture");
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

// The first write adds the key's line, the others write over it: the file keeps its size.
void Ecriture(benchmark::State& state) {
    Fichier f(static_cast<int>(state.range(0)), state.range(1));
    int n = 0;
    for (auto _ : state) {
        if (!profile::WritePrivateProfileString(QStringLiteral("VOLYRA"), QStringLiteral("MnuAff"),
                                                QString::number(++n % 10), f.chemin))
            state.SkipWithError("écriture");
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

BENCHMARK(Lecture)
    ->ArgNames({"genre", "taille"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1 << 20, 4 << 20, 7 << 20}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Ecriture)
    ->ArgNames({"genre", "taille"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1 << 20, 4 << 20, 7 << 20}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
