// Filling the data windows' grid with 20,000 rows of 12 columns, beside the same rows put into a
// QTableWidget, on a shown window (offscreen platform).
#include "platform/ui/grilleflex.h"

#include <QApplication>
#include <QStringList>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int Lignes = 20000;
constexpr int Colonnes = 12;

// The texts of every row, made once: the measures time the grid, not the texts.
const std::vector<QStringList>& Textes() {
    static const std::vector<QStringList> t = [] {
        std::vector<QStringList> v;
        v.reserve(Lignes);
        for (int r = 0; r < Lignes; ++r) {
            QStringList l;
            for (int c = 0; c < Colonnes; ++c) l << QStringLiteral("R%1 C%2").arg(r).arg(c);
            v.push_back(l);
        }
        return v;
    }();
    return t;
}

const std::vector<QString>& LignesTab() {
    static const std::vector<QString> t = [] {
        std::vector<QString> v;
        for (const QStringList& l : Textes()) v.push_back(l.join(QLatin1Char('\t')));
        return v;
    }();
    return t;
}

ui::GrilleFlex* NouvelleGrille() {
    auto* g = new ui::GrilleFlex;
    g->resize(800, 600);
    g->SetCols(Colonnes);
    g->SetRows(1);
    g->SetColWidth(Colonnes - 1, 1); // a hidden key column, as the windows have
    g->show();
    return g;
}

// AddItem of tab-separated rows while Redraw is off, as the windows fill their lists.
void GrilleAddItem(benchmark::State& state) {
    const auto& lignes = LignesTab();
    for (auto _ : state) {
        ui::GrilleFlex* g = NouvelleGrille();
        g->SetRedraw(false);
        for (const QString& l : lignes) g->AddItem(l);
        g->SetRedraw(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(g->Rows());
        state.PauseTiming();
        delete g;
        state.ResumeTiming();
    }
}

// Rows set once, then TextMatrix cell by cell, Redraw off.
void GrilleTextMatrix(benchmark::State& state) {
    const auto& textes = Textes();
    for (auto _ : state) {
        ui::GrilleFlex* g = NouvelleGrille();
        g->SetRedraw(false);
        g->SetRows(Lignes + 1);
        for (int r = 0; r < Lignes; ++r)
            for (int c = 0; c < Colonnes; ++c) g->SetTextMatrix(r + 1, c, textes[r][c]);
        g->SetRedraw(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(g->Rows());
        state.PauseTiming();
        delete g;
        state.ResumeTiming();
    }
}

// The same with Redraw left on: every row and cell is signalled to the view.
void GrilleAddItemRedraw(benchmark::State& state) {
    const auto& lignes = LignesTab();
    for (auto _ : state) {
        ui::GrilleFlex* g = NouvelleGrille();
        for (const QString& l : lignes) g->AddItem(l);
        QApplication::processEvents();
        benchmark::DoNotOptimize(g->Rows());
        state.PauseTiming();
        delete g;
        state.ResumeTiming();
    }
}

// QTableWidget: the row count set once, one item per cell, updates off.
void TableWidget(benchmark::State& state) {
    const auto& textes = Textes();
    for (auto _ : state) {
        auto* t = new QTableWidget;
        t->resize(800, 600);
        t->setColumnCount(Colonnes);
        t->setColumnHidden(Colonnes - 1, true);
        t->show();
        t->setUpdatesEnabled(false);
        t->setRowCount(Lignes);
        for (int r = 0; r < Lignes; ++r)
            for (int c = 0; c < Colonnes; ++c) t->setItem(r, c, new QTableWidgetItem(textes[r][c]));
        t->setUpdatesEnabled(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(t->rowCount());
        state.PauseTiming();
        delete t;
        state.ResumeTiming();
    }
}

BENCHMARK(GrilleAddItem)->Unit(benchmark::kMillisecond);
BENCHMARK(GrilleTextMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(GrilleAddItemRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(TableWidget)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Textes();
    LignesTab();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
