// Time from process start to the sign-in form on screen: the velkaro program with its module against a
// bare form of the program's controls (a Material field and button, what the toolkit alone costs before
// any of the program's own work), alternating runs in the same environment; an empty Qt Quick window
// for reference. Prints medians and their ratio.
// The program is configured for a backend (VELKARO_BACKEND_URL and VELKARO_BACKEND_KEY, as scripts/bench
// sets them) and starts with no stored session, in a throwaway home and database. It counts as there
// once it has reported both its first frame and the first frame drawn with its sign-in form (a log line
// of its own, asked for by logging rules), so neither a blank frame nor an error screen is timed; then
// it is stopped.
//   bench_startup [runs]   (default 7; uses $DISPLAY, else the offscreen platform)

#include "support/peak_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray kFirstFrame = "first frame on screen";
const QByteArray kSignInForm = "sign-in form shown";

// Milliseconds until every marker has appeared on standard error, or -1. With `peakMb`, the process's
// peak memory then, before it is stopped.
double TimeToMarkers(const QString& program, const QProcessEnvironment& environment,
                     const QList<QByteArray>& markers, double* peakMb = nullptr) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double elapsed = -1;
    while (elapsed < 0 && clock.elapsed() < 30000) {
        const bool more = process.waitForReadyRead(20);
        seen += process.readAllStandardError();
        if (std::all_of(markers.begin(), markers.end(), [&](const QByteArray& m) { return seen.contains(m); }))
            elapsed = clock.nsecsElapsed() / 1e6;
        else if (!more && process.state() == QProcess::NotRunning)
            break;
    }
    if (peakMb && elapsed >= 0) *peakMb = velkaro::test::peakMemoryMb(process.processId());
    // The empty window quits by itself; the program is stopped at its form.
    if (!process.waitForFinished(elapsed < 0 ? 10000 : 2000)) {
        process.kill();
        process.waitForFinished();
    }
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QDir bin(QCoreApplication::applicationDirPath());
    QTemporaryDir scratch;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("DISPLAY") && !environment.contains("WAYLAND_DISPLAY") &&
        !environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_LOGGING_RULES", "velkaro.host.startup.info=true\nvelkaro.auth.form.info=true");
    if (!environment.contains("VELKARO_BACKEND_URL") || !environment.contains("VELKARO_BACKEND_KEY")) {
        std::fprintf(stderr, "bench_startup: set VELKARO_BACKEND_URL and VELKARO_BACKEND_KEY (scripts/bench does)\n");
        return 2;
    }
    // No stored session, settings or database of the user's: the program comes up at its sign-in form.
    environment.insert("HOME", scratch.path());
    environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    environment.insert("XDG_DATA_HOME", scratch.filePath("data"));
    environment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
    environment.insert("VELKARO_CONFIG", scratch.filePath("velkaro.conf"));
    environment.insert("VELKARO_DB_PATH", scratch.filePath("velkaro.db"));

    std::vector<double> program, floor, bare, memory;
    for (int i = 0; i < runs; ++i) {
        const double empty = TimeToMarkers(bin.filePath("bench_startup_empty_window"), environment, {kFirstFrame});
        const double form = TimeToMarkers(bin.filePath("bench_startup_bare_form"), environment, {kFirstFrame});
        double peak = 0;
        const double velkaro =
            TimeToMarkers(bin.filePath("velkaro"), environment, {kFirstFrame, kSignInForm}, &peak);
        memory.push_back(peak);
        if (empty < 0 || form < 0 || velkaro < 0) {
            std::fprintf(stderr, "run %d: a program did not report its first frame or its sign-in form\n", i + 1);
            return 1;
        }
        floor.push_back(empty);
        bare.push_back(form);
        program.push_back(velkaro);
    }
    const double p = Median(program), f = Median(floor), b = Median(bare);
    std::printf(
        "startup to the sign-in form on screen (median of %d): velkaro %.1f ms, bare Material form %.1f ms, "
        "ratio %.2f; empty Qt Quick window %.1f ms (the bare form is %.2f× it)\n",
        runs, p, b, b > 0 ? p / b : 0.0, f, f > 0 ? b / f : 0.0);
    // The floor is the least a form in the program's controls costs: a field and a button of the style.
    std::printf("ROW\tstart to the sign-in form (bench/startup)\tbare Material form %.1f ms\t%.1f ms\t%.2f×\t≤ 1.2×\t%s\n",
                b, p, b > 0 ? p / b : 0.0, b > 0 && p <= 1.2 * b ? "yes" : "NO");
    // No goal of its own: what the toolkit's controls take before the program.
    std::printf("ROW\tbare Material form, reference (bench/startup)\tempty Qt Quick window %.1f ms\t%.1f ms\t%.2f×\t—\t—\n",
                f, b, f > 0 ? b / f : 0.0);
    // The program itself, host and module, with its sign-in form on screen.
    std::printf("ROW\tpeak memory of the program at its sign-in form (bench/startup)\t—\t%.0f MB\t—\t≤ 200 MB\t%s\n",
                Median(memory), Median(memory) <= 200 ? "yes" : "NO");
    return 0;
}
