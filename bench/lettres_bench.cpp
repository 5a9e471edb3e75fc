// The cage-return letters of the generated 20,000-cage show printed to the PDF device, one file
// per letter as the mail queue takes them: the time per letter and the memory the run takes at
// its peak, after 300 and after 3,000 letters, so that a run that keeps something per letter
// shows it, and the write calls a letter takes. Every question (the prize-money check) gets the scripted
// dialogs' safe answer.
#include "app/letters/reglages.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/pdf.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

using namespace VolyraLetters;

namespace {

// A line "VmRSS:   12345 kB" of /proc/self/status, in kB; 0 when unreadable.
long Memoire(const char* cle) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(cle))
            return l.mid(static_cast<int>(qstrlen(cle))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The write calls of the process so far (/proc/self/io); 0 when unreadable.
long long AppelsWrite() {
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("syscw:")) return l.mid(6).trimmed().toLongLong();
    return 0;
}

ReglagesLettre Retour() {
    ReglagesLettre r;
    r.typeLettre = 2;
    r.typeDocument = QStringLiteral("LettreRetour");
    r.texteLT = QStringLiteral("Exposition avicole");
    r.texte1 = QStringLiteral("Madame, Monsieur,\r\nVoici le retour de vos cages.");
    r.texte2 = QStringLiteral("Salutations distinguées");
    const char* titres[] = {"Cage", "Vendu", "Identification", "Lots", "A/J", "Race - Variété",
                            "GPE",  "Réc",   "Prix Vente"};
    const char* largeurs[] = {"10", "13", "20", "30", "8", "60", "10", "10", "25"};
    for (size_t i = 0; i < 9; ++i) r.colonnes[i] = {QString::fromUtf8(titres[i]), largeurs[i], true, true};
    r.colonnes[9].imprime = false;
    r.ligne = true;
    r.plusHauteur = 100;
    r.separerVendue = true;
    r.pdf = true;
    return r;
}

void Prepare() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    MonDossierJob = bench::Folder();
    NomFichierLog = bench::Folder() + QStringLiteral("Log_Lettres.TXT");
    ModGestionErr::OuvreLog(true);
    ModVOLYRA::NomPolice = QStringLiteral("Arial");
    ModVOLYRA::NomAssociation = QStringLiteral("Société Avicole");
    bench::OpenProgramShowOf(20000, {});
    if (!ModPdfCreator::PreparePdf(QStringLiteral("LettreRetour"))) throw std::runtime_error("no PDF folder");
}

// `state.range(0)` letters, the registrations taken in turn.
void ReturnLetters(benchmark::State& state) {
    Prepare();
    static ui::ScriptedDialogs questions;
    const int lettres = static_cast<int>(state.range(0));
    std::vector<int> codes;
    for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
             QStringLiteral("SELECT CodeEle FROM InsEnt ORDER BY CodeEle"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        codes.push_back(rs.Value(0).toInt());
    const ReglagesLettre r = Retour();
    EtatLettres etat;
    // The peak is counted from here: "5" sets the process's high-water mark back to its resident set.
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const long depart = Memoire("VmRSS:");
    const long long ecritures = AppelsWrite();
    long rangs = 0;
    for (auto _ : state) {
        // The PDF device of the mail queue, put in for the run as the letters window does.
        const ModPdfCreator::ExecutionPdf execution(r.typeDocument);
        for (int n = 0; n < lettres; ++n) {
            LettreCourante l;
            l.codeEle = codes[static_cast<size_t>(n) % codes.size()];
            rangs += Imprime_Retour(ModVOLYRA::Db, r, l, etat, {}, {});
        }
        questions.Clear();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["lettres"] = lettres;
    state.counters["rangs_par_lettre"] = static_cast<double>(rangs) / (lettres * iterations);
    state.counters["s_par_lettre"] =
        benchmark::Counter(lettres * iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Memory: the growth of the resident set over the run and the peak above where it started.
    state.counters["kio_rss_plus"] = static_cast<double>(Memoire("VmRSS:") - depart);
    state.counters["kio_pic_plus"] = static_cast<double>(Memoire("VmHWM:") - depart);
    // Each a round trip on a network folder.
    state.counters["write_par_lettre"] =
        static_cast<double>(AppelsWrite() - ecritures) / (lettres * iterations);
}

} // namespace

int main(int argc, char** argv) {
    return bench::Main(
        argc, argv,
        [] {
            for (int n : {300, 3000})
                benchmark::RegisterBenchmark("ReturnLetters", ReturnLetters)
                    ->Arg(n)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        },
        true);
}
