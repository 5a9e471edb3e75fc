// The catalogue of the generated 20,000-cage show as a text file and as a document, read through
// the yielding reader, beside a raw ordered read of the same rows written to a file; and how long
// another station waits for a counter while a catalogue runs.
#include "app/catalogue/colonnes.h"
#include "app/catalogue/indexdoc.h"
#include "app/catalogue/production.h"
#include "app/catalogue/word.h"
#include "bench/bigshow.h"
#include "platform/word/templates.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <thread>

using namespace VolyraCatalogue;

namespace {

QTemporaryDir& Dossier() {
    static QTemporaryDir d; // TMPDIR chooses the disk
    return d;
}

QString Show() {
    static const QString path = [] {
        const QString p = Dossier().filePath("catalogue.mdb");
        dao::Database db = schema::CreateDatabase(p, schema::ShowDatabase());
        bench::FillWithLayer(db, bench::ShowRows());
        db.Close();
        return p;
    }();
    return path;
}

Options Catalogue() {
    Options o;
    for (int c : {1, 3, 4, 5, 6, 7, 8}) o.PosColonne[c - 1] = c == 1 ? 1 : c - 1;
    for (int i : {0, 12, 1, 2, 3, 4, 8}) o.Chk[i] = true;
    o.Derniere = 99999;
    return o;
}

void RawOrderedRead(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show());
    for (auto _ : state) {
        QFile f(Dossier().filePath("raw.txt"));
        f.open(QIODevice::WriteOnly);
        sqlite3_stmt* s = bench::Prepare(db.handle(), "SELECT * FROM InsDet WHERE NCage BETWEEN 0 AND 99999 "
                                                      "ORDER BY NCage, CodeAni, Type");
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArray l;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                l += reinterpret_cast<const char*>(sqlite3_column_text(s, c) ? sqlite3_column_text(s, c)
                                                                             : (const unsigned char*)"");
                l += '\t';
            }
            l += "\r\n";
            f.write(l);
        }
        sqlite3_finalize(s);
    }
}

void CatalogueTexte(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show());
    const Options o = Catalogue();
    for (auto _ : state) {
        SortieTexte s(Dossier().filePath("Catalog.TXT"), true, o);
        benchmark::DoNotOptimize(Parcours(db, o, s, {}));
        s.Fin();
    }
}

void CatalogueDocx(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show());
    const Options o = Catalogue();
    const QString modele = Dossier().filePath("CATALOG.dotx");
    word::WriteTemplate(word::TemplateKind::Catalogue, modele);
    for (auto _ : state) {
        word::Document doc = word::Document::FromTemplate(modele);
        SortieWord s(doc, o, Dossier().filePath("Catalog"), static_cast<int>(state.range(0)), {});
        Parcours(db, o, s, {});
        s.Fin();
        state.counters["sauvegardes"] = s.Sauvegardes();
    }
}

// The same document given its index as the catalogue window does on "Oui": the concordance of
// the categories, races and breeders, the entries marked from it, the index on a last page.
void CatalogueDocxIndex(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show());
    const Options o = Catalogue();
    const QString modele = Dossier().filePath("CATALOG.dotx");
    const QString normal = Dossier().filePath("Normal.dotx");
    word::WriteTemplate(word::TemplateKind::Catalogue, modele);
    word::WriteTemplate(word::TemplateKind::Normal, normal);
    for (auto _ : state) {
        word::Document doc = word::Document::FromTemplate(modele);
        SortieWord s(doc, o, Dossier().filePath("Catalog"), 50, {});
        Parcours(db, o, s, {});
        s.Fin();
        const QStringList noms = Concordance(db, o.Premiere, o.Derniere, {});
        GenereIndex(doc, noms, normal, Dossier().filePath("Index.Doc"));
        doc.SaveAs(Dossier().filePath("Catalog"));
        state.counters["noms"] = noms.size();
    }
}

// Another station takes the counter N°/FACTURE (read, increment, write in one immediate
// transaction) every 5 ms while the text catalogue runs; the longest wait is reported.
void AttenteCompteur(benchmark::State& state) {
    const QString path = Show();
    for (auto _ : state) {
        std::atomic<bool> fini{false};
        std::atomic<qint64> pire{0};
        std::thread station([&] {
            dao::Database autre = dao::DBEngine::OpenDatabase(path);
            while (!fini) {
                QElapsedTimer t;
                t.start();
                autre.BeginTrans(true);
                autre.Execute("UPDATE Tables SET Nbr = Nbr + 1 WHERE Pos = 'N°' AND Arg = 'FACTURE'");
                autre.CommitTrans();
                pire = std::max<qint64>(pire, t.nsecsElapsed() / 1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        const Options o = Catalogue();
        SortieTexte s(Dossier().filePath("Catalog2.TXT"), true, o);
        Parcours(db, o, s, {});
        s.Fin();
        fini = true;
        station.join();
        state.counters["attente_max_ms"] = pire / 1000.0;
    }
}

} // namespace

BENCHMARK(RawOrderedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(CatalogueTexte)->Unit(benchmark::kMillisecond);
BENCHMARK(CatalogueDocx)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CatalogueDocxIndex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AttenteCompteur)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
