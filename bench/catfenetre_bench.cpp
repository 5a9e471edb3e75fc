// The catalogue through its window as the secretary waits for it, on the generated show: the
// window made and shown, "&Word" clicked, "Oui" to the index, up to the start of the index's fill
// by the office suite. The suite is a stand-in that ends at once (the fill itself is
// catalogue_bench's IndexRempli), so the time is what the program does before the fill: the
// document typed and saved, the concordance, the marks, the index field and the save before the
// fill, through the window's busy state and its event loop. Beside it, the same catalogue
// without its window (the rules alone, no busy state): the window's own share. And the printed
// catalogue in three columns to a PDF file, the rings and weights ticked beside the seeded columns,
// from the click on "&Ok" of the printer panel (the width question answered "Non", the printer
// dialog with the file in landscape) to the file written; beside it, the same printout through
// the rules alone.
#include "app/catalogue/imprime.h"
#include "app/catalogue/indexdoc.h"
#include "app/catalogue/voly_cat.h"
#include "app/catalogue/word.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/modword.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/word/templates.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <benchmark/benchmark.h>

namespace {

ui::ScriptedDialogs* Questions = nullptr;

// The office suite found first on the PATH: a program that ends at once, failing.
void SuiteQuiSArrete() {
    const QString dossier = bench::Folder() + QStringLiteral("suite/");
    QDir().mkpath(dossier);
    QFile f(dossier + QStringLiteral("soffice"));
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\nexit 1\n") < 0)
        throw std::runtime_error("soffice");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(dossier) + ':' + qgetenv("PATH"));
}

void Ouvre(int cages) {
    bench::OpenProgramShowOf(cages, {});
    ModVOLYRA::CtrlCollec = false;
    ModVOLYRA::NumerotationFaite = true;
}

void CatalogueWindowLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Voly_Cat w;
        w.MontreDocument = [](const QString&) {};
        w.show();
        Questions->Clear();
        Questions->Answer(ui::vbYes); // the index is wanted
        w.CmdWord[0]->click();
        if (!QFile::exists(bench::Folder() + QStringLiteral("Catalog.docx")))
            state.SkipWithError("no catalogue written");
        w.close();
    }
}

// The same work through the rules, without the window: the document typed with its saves, the
// concordance, the marks and the index, and the save before the fill.
void CatalogueWindowRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    using namespace VolyraCatalogue;
    Options o;
    for (int c : {1, 3, 4, 5, 6, 7}) o.PosColonne[c - 1] = c == 1 ? 1 : c - 1;
    for (int i : {0, 12, 1, 2, 3, 4}) o.Chk[i] = true;
    const QString modele = MonDossierJob + word::TemplateFileName(word::TemplateKind::Catalogue);
    const QString normal = MonDossierJob + word::TemplateFileName(word::TemplateKind::Normal);
    for (auto _ : state) {
        word::Document doc = word::Document::FromTemplate(modele);
        FichierCatalogue fichier(bench::Folder() + QStringLiteral("CatalogRaw"));
        SortieWord s(doc, o, fichier.Cote(), 50, {});
        Parcours(ModVOLYRA::Db, o, s, {});
        s.Fin();
        GenereIndex(doc, Concordance(ModVOLYRA::Db, o.Premiere, o.Derniere, {}), normal,
                    bench::Folder() + QStringLiteral("IndexRaw.Doc"));
        doc.SaveAs(fichier.Cote());
        fichier.MetEnPlace(doc);
    }
}

QString Pdf() {
    return bench::Folder() + QStringLiteral("CatalogueImprime.pdf");
}

void CataloguePrintedLayer(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    ui::PrinterChoice choix;
    choix.outputFile = Pdf();
    choix.landscape = true;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(Pdf());
        Voly_Cat w;
        w.MontreDocument = [](const QString&) {};
        w.show();
        for (const int c : {8, 9})
            if (!w.Chk[c]->isChecked()) w.Chk[c]->click();
        w.CmdPrint->click();
        w.OptCol[3]->click();
        Questions->Clear();
        Questions->Answer(ui::vbNo); // the width question: go on
        Questions->AnswerPrinter(choix);
        state.ResumeTiming();
        w.CmdWord[2]->click();
        state.PauseTiming();
        if (!QFile::exists(Pdf())) state.SkipWithError("no printout written");
        w.close();
        state.ResumeTiming();
    }
    state.counters["octets"] = static_cast<double>(QFile(Pdf()).size());
}

// The same printout through the rules: the cells and levels as the window gives them, on the
// printer set to the PDF file in landscape.
void CataloguePrintedRaw(benchmark::State& state) {
    Ouvre(static_cast<int>(state.range(0)));
    using namespace VolyraCatalogue;
    Options o;
    for (int c : {1, 3, 4, 5, 6, 7, 8, 9}) o.PosColonne[c - 1] = c == 1 ? 1 : c - 1;
    for (int i : {0, 12, 1, 2, 6, 8, 9}) o.Chk[i] = true;
    MiseEnPage m;
    m.Niveaux = DispositionDefaut(3);
    m.NbrColonne = 3;
    print::Printer& p = print::printer();
    for (auto _ : state) {
        std::unique_ptr<print::Backend> avant = p.ExchangeBackend(print::PdfFile(Pdf()));
        p.SetOrientation(print::OrientationLandscape);
        SortieImprimante s(p, m, o);
        s.Debut();
        Parcours(ModVOLYRA::Db, o, s, {});
        s.Fin();
        p.ExchangeBackend(std::move(avant));
    }
}

} // namespace

int main(int argc, char** argv) {
    IsolatedHome home; // the registry, INI file and logs of the runs stay in a temporary folder
    ui::ScriptedDialogs questions;
    Questions = &questions;
    const int status = bench::Main(
        argc, argv,
        [] {
            bench::ProgramInRunFolder();
            ModGestionErr::OuvreLog(true);
            ModWord::ModelesParDefaut();
            SuiteQuiSArrete();
            const auto ms = benchmark::kMillisecond;
            for (int cages : {5000, 20000}) {
                benchmark::RegisterBenchmark("CataloguePrinted/Layer", CataloguePrintedLayer)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Iterations(1);
                benchmark::RegisterBenchmark("CataloguePrinted/Raw", CataloguePrintedRaw)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Iterations(1);
                benchmark::RegisterBenchmark("CatalogueWindow/Layer", CatalogueWindowLayer)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(1);
                benchmark::RegisterBenchmark("CatalogueWindow/Raw", CatalogueWindowRaw)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(1);
            }
        },
        true);
    bench::CloseProgramShow();
    ModGestionErr::FermeLog();
    return status;
}
