// The catalogue of the generated 20,000-cage show as a text file and as a document, read through
// the yielding reader, beside a raw ordered read of the same rows written to a file; and how long
// another station waits for a counter while a catalogue runs.
#include "app/catalogue/colonnes.h"
#include "app/catalogue/indexdoc.h"
#include "app/catalogue/production.h"
#include "app/catalogue/word.h"
#include "bench/showmain.h"
#include "platform/word/office.h"
#include "platform/word/templates.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <thread>

using namespace VolyraCatalogue;

namespace {

QString Dossier(const char* name) {
    return bench::Folder() + QString::fromUtf8(name);
}

// The show of the measure's size, its first argument.
QString Show(const benchmark::State& state) {
    return bench::ShowFile(static_cast<int>(state.range(0)));
}

Options Catalogue() {
    Options o;
    for (int c : {1, 3, 4, 5, 6, 7, 8}) o.PosColonne[c - 1] = c == 1 ? 1 : c - 1;
    for (int i : {0, 12, 1, 2, 3, 4, 8}) o.Chk[i] = true;
    o.Derniere = 99999;
    return o;
}

void RawOrderedRead(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    for (auto _ : state) {
        QFile f(Dossier("raw.txt"));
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

// The catalogue's own statement (every cage with its breeder and first ring) read raw, each
// column as text into a line written to a file: the floor under CatalogueTexte.
void RawJoinedRead(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    for (auto _ : state) {
        QFile f(Dossier("rawjoined.txt"));
        f.open(QIODevice::WriteOnly);
        sqlite3_stmt* s = bench::Prepare(
            db.handle(),
            "SELECT d.CodeEle, d.CodeAni, d.Type, d.NCage, d.Jeune, d.PVe, d.CodeJuge, d.NRec, d.NumeroPH, "
            "d.ChampionEC, d.NbrPoint, d.NCollec, e.CodeEle AS EleTrouve, e.Nom AS NomEle, "
            "b.BagueID AS BagueTrouvee, b.NBague, b.Poids "
            "FROM InsDet d LEFT JOIN Eleveur e ON e.CodeEle = d.CodeEle "
            "LEFT JOIN Bague b ON b.BagueID = (SELECT MIN(x.BagueID) FROM Bague x WHERE x.CageID = d.CageID) "
            "WHERE d.NCage BETWEEN 0 AND 99999 ORDER BY d.NCage, d.CodeAni, d.Type");
        bench::Exec(db.handle(), "BEGIN");
        while (sqlite3_step(s) == SQLITE_ROW) {
            QString l;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                l += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                       sqlite3_column_bytes(s, c));
                l += QLatin1Char('\t');
            }
            l += QLatin1String("\r\n");
            f.write(l.toLatin1());
        }
        bench::Exec(db.handle(), "COMMIT");
        sqlite3_finalize(s);
    }
}

void CatalogueTexte(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    const Options o = Catalogue();
    for (auto _ : state) {
        SortieTexte s(Dossier("Catalog.TXT"), true, o);
        benchmark::DoNotOptimize(Parcours(db, o, s, {}));
        s.Fin();
    }
}

void CatalogueDocx(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    const Options o = Catalogue();
    const QString modele = Dossier("CATALOG.dotx");
    word::WriteTemplate(word::TemplateKind::Catalogue, modele);
    for (auto _ : state) {
        word::Document doc = word::Document::FromTemplate(modele);
        SortieWord s(doc, o, Dossier("Catalog"), static_cast<int>(state.range(1)), {});
        Parcours(db, o, s, {});
        s.Fin();
        state.counters["sauvegardes"] = s.Sauvegardes();
    }
}

// The same document given its index as the catalogue window does on "Oui": the concordance of
// the categories, races and breeders, the entries marked from it, the index on a last page.
void CatalogueDocxIndex(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    const Options o = Catalogue();
    const QString modele = Dossier("CATALOG.dotx");
    const QString normal = Dossier("Normal.dotx");
    word::WriteTemplate(word::TemplateKind::Catalogue, modele);
    word::WriteTemplate(word::TemplateKind::Normal, normal);
    for (auto _ : state) {
        word::Document doc = word::Document::FromTemplate(modele);
        SortieWord s(doc, o, Dossier("Catalog"), 50, {});
        Parcours(db, o, s, {});
        s.Fin();
        const QStringList noms = Concordance(db, o.Premiere, o.Derniere, {});
        GenereIndex(doc, noms, normal, Dossier("Index.Doc"));
        doc.SaveAs(Dossier("Catalog"));
        state.counters["noms"] = noms.size();
    }
}

// The catalogue of that size with its marks and its index field, saved, as the window has it
// when it fills the index; kept in memory for the fill.
word::Document CatalogueMarque(dao::Database& db, const QString& nom) {
    const Options o = Catalogue();
    const QString modele = Dossier("CATALOG.dotx");
    const QString normal = Dossier("Normal.dotx");
    word::WriteTemplate(word::TemplateKind::Catalogue, modele);
    word::WriteTemplate(word::TemplateKind::Normal, normal);
    word::Document doc = word::Document::FromTemplate(modele);
    SortieWord s(doc, o, Dossier("Catalog"), 50, {});
    Parcours(db, o, s, {});
    s.Fin();
    GenereIndex(doc, Concordance(db, o.Premiere, o.Derniere, {}), normal, Dossier("Index.Doc"));
    doc.SaveAs(Dossier(nom.toUtf8().constData()));
    return doc;
}

// The index filled as the window does after "Oui": the office suite lays the saved catalogue out
// once and gives the index's lines, the document's own writer puts them in and saves it again.
void IndexRempli(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    for (auto _ : state) {
        state.PauseTiming();
        word::Document doc = CatalogueMarque(db, QStringLiteral("CatalogIndex"));
        state.ResumeTiming();
        QString erreur;
        if (!RemplitIndex(doc, &erreur)) state.SkipWithError(erreur.toUtf8().constData());
    }
}

// Beside it, the office suite alone opening the same saved document and exporting it to PDF (a
// profile of its own, made beforehand).
void IndexRempliSuite(benchmark::State& state) {
    dao::Database db = dao::DBEngine::OpenDatabase(Show(state));
    CatalogueMarque(db, QStringLiteral("CatalogSuite"));
    const QString profil = QStringLiteral("-env:UserInstallation=file://") + Dossier("profil-suite");
    const auto conversion = [&](const QString& fichier) {
        QProcess p;
        p.start(word::OfficeProgram(), {profil, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                        QStringLiteral("--outdir"), Dossier("pdf-suite"), fichier});
        return p.waitForFinished(-1) && p.exitCode() == 0;
    };
    word::Document petit = word::Document::FromTemplate(Dossier("Normal.dotx"));
    petit.TypeText(QStringLiteral("Profil\r\n"));
    petit.SaveAs(Dossier("Profil"));
    conversion(Dossier("Profil.docx"));
    for (auto _ : state)
        if (!conversion(Dossier("CatalogSuite.docx"))) state.SkipWithError("conversion en PDF");
}

// Another station takes the counter N°/FACTURE (read, increment, write in one immediate
// transaction) every 5 ms while the text catalogue runs; the longest wait is reported.
void AttenteCompteur(benchmark::State& state) {
    const QString path = Show(state);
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
        SortieTexte s(Dossier("Catalog2.TXT"), true, o);
        Parcours(db, o, s, {});
        s.Fin();
        fini = true;
        station.join();
        state.counters["attente_max_ms"] = pire / 1000.0;
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv, [] {
        const auto ms = benchmark::kMillisecond;
        // Interleaved by size: the raw reads and the catalogue of one size, then the next size.
        for (int cages : bench::Sizes) {
            benchmark::RegisterBenchmark("RawOrderedRead", RawOrderedRead)->Arg(cages)->Unit(ms);
            benchmark::RegisterBenchmark("CatalogueText/Raw", RawJoinedRead)->Arg(cages)->Unit(ms);
            benchmark::RegisterBenchmark("CatalogueText/Layer", CatalogueTexte)->Arg(cages)->Unit(ms);
            benchmark::RegisterBenchmark("CatalogueDocx", CatalogueDocx)
                ->Args({cages, 50})
                ->Unit(ms)
                ->Iterations(1);
        }
        // The index filled beside the office suite's own conversion of the same document, size by
        // size (the suite only where it is installed).
        if (!word::OfficeProgram().isEmpty())
            for (int cages : {1000, 5000, 20000}) {
                benchmark::RegisterBenchmark("IndexRempli/Layer", IndexRempli)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(1);
                benchmark::RegisterBenchmark("IndexRempli/Raw", IndexRempliSuite)
                    ->Arg(cages)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(1);
            }
        benchmark::RegisterBenchmark("CatalogueDocxIndex", CatalogueDocxIndex)
            ->Arg(20000)
            ->Unit(ms)
            ->Iterations(1);
        benchmark::RegisterBenchmark("AttenteCompteur", AttenteCompteur)->Arg(20000)->Unit(ms)->Iterations(3);
    });
}
