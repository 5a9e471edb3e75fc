#include "bench/premiere.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace bench {

namespace {

// Ends the wait at the first paint of the window once the opening's handler is done: the time
// the user waits until he sees it.
class Peinture : public QObject {
public:
    QWidget* fenetre = nullptr;
    bool peinte = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (fenetre && !peinte && e->type() == QEvent::Paint && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == fenetre)
            peinte = true;
        return false;
    }
};

QString Argument(int argc, char** argv, const char* name) {
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0) return QString::fromLocal8Bit(argv[i] + n);
    return QString();
}

// The process's CPU time: at a high load the wall time counts the waits for a core too.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int RunFirstOpeningChild(int argc, char** argv, const std::map<std::string, FirstOpening>& measures) {
    const QString name = Argument(argc, argv, "--premiere=");
    if (name.isEmpty()) return -1;
    const auto it = measures.find(name.toStdString());
    if (it == measures.end()) {
        std::fprintf(stderr, "no first opening named %s\n", qPrintable(name));
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const FirstOpening& m = it->second;
    m.prepare(Argument(argc, argv, "--show="));
    QElapsedTimer horloge;
    double cpu = 0;
    QWidget* fenetre = nullptr;
    if (m.raw) {
        horloge.start();
        cpu = CpuMs();
        m.raw();
    } else {
        Peinture peinture;
        app.installEventFilter(&peinture);
        // The program's main window is on the screen before any other: in its bold 8.25-point
        // window font, a menu bar, a tab control, a label and buttons in bold 12 points. What
        // their first painting costs (fonts, glyphs, the style's pixmaps) is paid before the
        // click, as in the program.
        QFont police(QStringLiteral("MS Sans Serif"));
        police.setPointSizeF(8.25);
        police.setBold(true);
        QMainWindow principale;
        principale.setFont(police);
        principale.menuBar()->addMenu(QStringLiteral("&Fichier"))->addAction(QStringLiteral("&Ouvrir"));
        auto* onglets = new QTabWidget;
        auto* page = new QWidget;
        QFont boutons = police;
        boutons.setPointSize(12);
        auto* bouton = new QPushButton(QStringLiteral("&Inscription"), page);
        bouton->setFont(boutons);
        bouton->setGeometry(10, 10, 160, 30);
        (new QLabel(QStringLiteral("VolyRa"), page))->setGeometry(10, 50, 160, 20);
        onglets->addTab(page, QStringLiteral("Maintenance"));
        principale.setCentralWidget(onglets);
        principale.resize(640, 480);
        principale.show();
        peinture.fenetre = &principale;
        while (!peinture.peinte) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        peinture.fenetre = nullptr;
        peinture.peinte = false;
        QTimer::singleShot(0, [&] {
            horloge.start();
            cpu = CpuMs();
            fenetre = m.open();
            peinture.fenetre = fenetre;
            if (fenetre) fenetre->update();
        });
        while (!fenetre || !peinture.peinte) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        app.removeEventFilter(&peinture);
    }
    const double ms = static_cast<double>(horloge.nsecsElapsed()) / 1e6;
    std::printf("premiere_cpu_ms=%.3f\npremiere_ms=%.3f\n", CpuMs() - cpu, ms);
    std::fflush(stdout);
    delete fenetre;
    return 0;
}

void TimeFirstOpening(benchmark::State& state, const std::string& name, const QString& show) {
    double cpu = 0;
    std::vector<double> temps; // at a high load one iteration can wait for a core far longer than the rest
    for (auto _ : state) {
        QProcess enfant;
        enfant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        enfant.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--premiere=") + QString::fromStdString(name), QStringLiteral("--show=") + show});
        if (!enfant.waitForFinished(120000) || enfant.exitCode() != 0) {
            state.SkipWithError("the child did not end well");
            return;
        }
        const QByteArray sortie = enfant.readAllStandardOutput();
        const qsizetype at = sortie.lastIndexOf("premiere_ms=");
        if (at < 0) {
            state.SkipWithError("the child gave no time");
            return;
        }
        bool ok = false;
        const double ms = sortie.mid(at + 12).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the child gave no time");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        temps.push_back(ms);
        const qsizetype c = sortie.indexOf("premiere_cpu_ms=");
        if (c >= 0) cpu += sortie.mid(c + 16, sortie.indexOf('\n', c) - c - 16).toDouble();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    if (temps.empty()) return;
    std::sort(temps.begin(), temps.end());
    state.counters["median_ms"] = temps[temps.size() / 2];
    state.counters["max_ms"] = temps.back();
}

} // namespace bench
