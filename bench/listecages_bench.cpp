// The printed cage list to a PDF file on a busy machine: in as many parts as the machine has
// cores free (as the program prints it), on one thread, and on every core whatever the load,
// each on a quiet machine and beside busy loops that this program starts, all in the same run.
// The busy loops are processes of their own sessions, as other programs of the station are.
#include "app/main/listecage.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/ouverture.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/parts.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

ui::ScriptedDialogs* Questions = nullptr;
constexpr int Cages = 20000;

void OuvreShow() {
    if (ModVOLYRA::BaseOuverte) return;
    bench::ProgramInRunFolder();
    ModVOLYRA::NomBase = bench::CopyOfShow(Cages, QStringLiteral("listecages.mdb"));
    ModVOLYRA::Init_Files();
    if (!ModVOLYRA::BaseOuverte) throw std::runtime_error("the show could not be opened");
}

// `n` busy loops, each a shell of a session of its own, for as long as the object lives.
class Boucles {
public:
    explicit Boucles(int n) {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setChildProcessModifier([] { ::setsid(); });
            p->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (!p->waitForStarted(10000)) throw std::runtime_error("no busy loop");
            boucles_.push_back(std::move(p));
        }
    }
    ~Boucles() {
        for (const auto& p : boucles_) {
            ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
            p->waitForFinished(10000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> boucles_;
};

// The parts a file was painted in: a part's font subsets have tags of its own range.
int Parties(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression tag(QStringLiteral("/FontName /([A-Z]{6})\\+"));
    QSet<long> parties;
    for (const QRegularExpressionMatch& m : tag.globalMatch(QString::fromLatin1(f.readAll()))) {
        long n = 0;
        for (const QChar c : m.captured(1)) n = n * 26 + (c.unicode() - u'A');
        parties.insert(n / (26L * 26 * 26 * 26));
    }
    return static_cast<int>(parties.size());
}

// state.range(0): the cores assumed free (0: as the machine says, as the program prints);
// state.range(1): the busy loops beside it.
void CageList(benchmark::State& state) {
    OuvreShow();
    const int cores = static_cast<int>(state.range(0));
    std::optional<print::detail::AssumedFreeCores> assumed;
    if (cores > 0) assumed.emplace(cores);
    const Boucles boucles(static_cast<int>(state.range(1)));
    // The loops run before the first measure.
    QThread::msleep(state.range(1) > 0 ? 2000 : 0);
    ui::PrinterChoice pdf;
    pdf.outputFile = bench::Folder() + QStringLiteral("ListeCages.pdf");
    for (auto _ : state) {
        Questions->AnswerPrinter(pdf);
        VolyraMain::MnuGenLst_Click(nullptr);
    }
    if (!QFile::exists(pdf.outputFile)) state.SkipWithError("no PDF written");
    state.counters["parties"] = Parties(pdf.outputFile);
    state.counters["octets"] = static_cast<double>(QFile(pdf.outputFile).size());
}

} // namespace

int main(int argc, char** argv) {
    IsolatedHome home;
    ui::ScriptedDialogs questions;
    Questions = &questions;
    const int status = bench::Main(
        argc, argv,
        [] {
            bench::ProgramInRunFolder();
            ModGestionErr::OuvreLog(true);
            const int coeurs = QThread::idealThreadCount();
            for (const int boucles : {0, coeurs})
                for (const int assumes : {0, 1, coeurs})
                    // Its pages are painted on several threads: CPU time is the process's.
                    benchmark::RegisterBenchmark(assumes == 0   ? "CageList/Free"
                                                 : assumes == 1 ? "CageList/OneThread"
                                                                : "CageList/EveryCore",
                                                 CageList)
                        ->Args({assumes, boucles})
                        ->ArgNames({"coeurs", "boucles"})
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(3)
                        ->Repetitions(3)
                        ->MeasureProcessCPUTime()
                        ->UseRealTime();
        },
        true);
    ModVOLYRA::FermeBase();
    ModGestionErr::FermeLog();
    return status;
}
