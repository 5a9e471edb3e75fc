// The reader of untrusted XML on long constructs full of '>' (a comment, a CDATA section, an
// instruction, an attribute value) beside plain text of the same size: the time of each grows as
// the size does, and stays a small multiple of the plain text's.
#include "core/common/lecturexml.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

QByteArray Fichier(int genre, qsizetype n) {
    const QByteArray plein(n, genre == 0 ? 'x' : '>');
    switch (genre) {
    case 0:
        return "<r>" + plein + "</r>";
    case 1:
        return "<r><!--" + plein + "--></r>";
    case 2:
        return "<r><![CDATA[" + plein + "]]></r>";
    case 3:
        return "<r><?pi " + plein + "?></r>";
    default:
        return "<r><DSV Nom=\"" + plein + "\"/></r>";
    }
}

void Lecture(benchmark::State& state) {
    const QByteArray xml = Fichier(static_cast<int>(state.range(0)), state.range(1));
    ModLectureXml::ElementsXml quoi;
    quoi.nom = QStringLiteral("DSV");
    for (auto _ : state) {
        QBuffer b;
        b.setData(xml);
        b.open(QIODevice::ReadOnly);
        const ModLectureXml::LectureXml l = ModLectureXml::ParcourtElements(b, quoi);
        if (!l.raison.isEmpty()) state.SkipWithError(l.Message().toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}

// Kinds: 0 plain text, 1 comment, 2 CDATA, 3 instruction, 4 attribute value.
BENCHMARK(Lecture)
    ->ArgNames({"genre", "taille"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {250000, 1000000}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
