// The mail program's progress as an order of `n` mails goes, each mail's outcome recorded before
// the next mail: as the run records it (`Progress`, one append and one sync a mail) and, as the
// raw side, the whole record written again after every mail (`WholeRecord`, how runs did it
// before, whose cost grows with the mails before). Goal: the time per mail flat as the order grows.
#include "platform/mailer/mailorder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

mailorder::Outcome Mail(int i) {
    return {true, {QStringLiteral("eleveur%1@exemple.fr").arg(i), QStringLiteral("club@exemple.fr")}, {}, i};
}

// `state.range(0)` mails; `whole`: the record written whole after each.
void Record(benchmark::State& state, bool whole) {
    const int mails = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString order = dir.filePath(QStringLiteral("Mail20261218.XML"));
    const QByteArray digest(64, 'a');
    for (auto _ : state) {
        mailorder::Progress progress(order, digest);
        QList<mailorder::Outcome> outcomes;
        for (int i = 0; i <= mails; ++i) {
            if (i > 0) outcomes << Mail(i - 1);
            const bool ok =
                whole ? mailorder::WriteRecord(order, {digest, outcomes, false}) : progress.Record(outcomes);
            if (!ok) throw std::runtime_error("progress not written");
        }
        const auto read = mailorder::ReadRecord(order);
        if (!read || !read->whole || read->mails.size() != mails)
            throw std::runtime_error("progress not read back");
    }
    state.counters["mails"] = mails;
    state.counters["s_par_mail"] =
        benchmark::Counter(mails * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The whole record only up to 4,000 mails: its cost grows as the square of the order.
    for (const bool whole : {false, true})
        for (const int mails :
             whole ? std::vector<int>{1000, 2000, 4000} : std::vector<int>{1000, 4000, 16000})
            benchmark::RegisterBenchmark(whole ? "WholeRecord" : "Progress",
                                         [whole](benchmark::State& state) { Record(state, whole); })
                ->Arg(mails)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
