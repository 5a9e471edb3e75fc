// Cage labels of the generated 20,000-cage show to the PDF device: the cages of the range 1 to n
// read as the preview list's rows (LignesCages: a query, then each cage's rings), then printed
// across then down the sheets of the first database's model as one document (Print_Detail_Cage3).
// Reported: the time per label and the peak memory of the run above the memory before it, which
// should both stay flat as the run grows from 2,000 to 20,000 labels.
#include "app/labels/cages.h"
#include "app/labels/impression.h"
#include "app/labels/modeles.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/pdf.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

ui::ScriptedDialogs* Questions = nullptr;

// Resident memory of the process in KiB: "VmRSS" now, or "VmHWM", its peak since the last reset.
long Memoire(const char* cle) {
    std::ifstream f("/proc/self/status");
    const std::string prefixe = std::string(cle) + ":";
    for (std::string l; std::getline(f, l);)
        if (l.rfind(prefixe, 0) == 0) return std::stol(l.substr(prefixe.size()));
    return 0;
}

// Starts a new peak from the memory in use now: the heap's free pages given back first, so that
// what the run needs shows whatever the runs before it left free (Linux: "5" into clear_refs).
void RemetPic() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Prepare() {
    bench::OpenProgramShowOf(20000, {});
    dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
    Voly_Eti::Init_Titres(rs, QStringLiteral("1"), QStringLiteral("L7163"));
}

void CageLabels(benchmark::State& state) {
    const long n = static_cast<long>(state.range(0));
    Prepare();
    std::vector<Voly_Eti::Champ> champs = Voly_Eti::LitLayout(ModVOLYRA::Db, QStringLiteral("L7163"), "1");
    for (Voly_Eti::Champ& c : champs) c.Aff = true; // every field: weights, rings, for-sale mark too
    // The first database's model: 2 labels across, 7 down.
    const std::optional<Voly_Eti::Modele> m = Voly_Eti::LitModele(ModVOLYRA::Db, QStringLiteral("L7163"));
    if (!m) {
        state.SkipWithError("no model L7163");
        return;
    }
    const Voly_Eti::SelectionCages s{.premiere = 1, .derniere = n};
    if (!ModPdfCreator::PreparePdf(QStringLiteral("Etiquettes"))) state.SkipWithError("no PDF folder");
    print::printer().SetDocumentName(QStringLiteral("Cages%1").arg(n));
    const QString pdf =
        ModPdfCreator::FichierPdf(QStringLiteral("Etiquettes"), QStringLiteral("Cages%1").arg(n));
    QFile::remove(pdf);
    long etiquettes = 0, pic = 0, picLecture = 0;
    double lecture = 0, total = 0;
    for (auto _ : state) {
        RemetPic();
        const long avant = Memoire("VmRSS");
        QElapsedTimer t;
        t.start();
        const std::vector<QStringList> lignes =
            Voly_Eti::LignesCages(ModVOLYRA::Db, s, "A vendre", "Jugement");
        lecture += t.nsecsElapsed() / 1e9;
        picLecture = std::max(picLecture, Memoire("VmHWM") - avant);
        {
            // The PDF device of the mail queue, put in for the run as the PDF runs do.
            const ModPdfCreator::ExecutionPdf execution(QStringLiteral("Etiquettes"));
            etiquettes = Voly_Eti::Print_Detail_Cage3(lignes, *m, champs, {});
        }
        total += t.nsecsElapsed() / 1e9;
        pic = std::max(pic, Memoire("VmHWM") - avant);
    }
    ModPdfCreator::RestaurePdfCreator();
    if (etiquettes != n) state.SkipWithError("not every label printed");
    if (!QFile::exists(pdf)) state.SkipWithError("no PDF written");
    // A failure of the run reaches the user as a box: none may have been shown.
    if (!Questions->Asked().empty())
        state.SkipWithError(("a box was shown: " + Questions->Texts().join(" | ")).toStdString().c_str());
    state.SetItemsProcessed(state.iterations() * etiquettes);
    state.counters["s_par_etiquette"] =
        benchmark::Counter(static_cast<double>(etiquettes),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["part_lecture"] = total > 0 ? lecture / total : 0;
    state.counters["pic_MiB"] = pic / 1024.0;
    state.counters["pic_liste_MiB"] = picLecture / 1024.0;
    state.counters["pdf_MiB"] = QFileInfo(pdf).size() / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    ui::ScriptedDialogs questions;
    Questions = &questions;
    const int status = bench::Main(
        argc, argv,
        [] {
            MonDossierJob = bench::Folder();
            NomFichierLog = bench::Folder() + QStringLiteral("Log_Etiquettes.TXT");
            ModGestionErr::OuvreLog(true);
            for (int n : {2000, 5000, 10000, 20000})
                benchmark::RegisterBenchmark("CageLabels", CageLabels)
                    ->Arg(n)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2);
        },
        true);
    bench::CloseProgramShow();
    ModGestionErr::FermeLog();
    return status;
}
