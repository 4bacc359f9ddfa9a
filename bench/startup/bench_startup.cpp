// Time from process start to the first frame on screen: the velkaro program with its module against an
// empty Qt Quick window, alternating runs in the same environment. Prints medians and their ratio.
// The program is configured for a backend (VELKARO_BACKEND_URL and VELKARO_BACKEND_KEY, as scripts/bench
// sets them) and starts with no stored session, in a throwaway home and database, so the frame timed is
// its sign-in form, not the error screen of a missing configuration; the last frame is kept as
// start_frame.png next to the program for a look.
//   bench_startup [runs]   (default 7; uses $DISPLAY, else the offscreen platform)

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

const QByteArray kMarker = "first frame on screen";

// Milliseconds to the marker on standard error, or -1.
double TimeToFirstFrame(const QString& program, const QProcessEnvironment& environment) {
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
        if (seen.contains(kMarker))
            elapsed = clock.nsecsElapsed() / 1e6;
        else if (!more && process.state() == QProcess::NotRunning)
            break;
    }
    if (!process.waitForFinished(10000)) {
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
    environment.insert("QT_LOGGING_RULES", "velkaro.host.startup.info=true");
    // The program quits by itself right after its first frame, through its screenshot hook.
    environment.insert("VELKARO_SCREENSHOT", scratch.filePath("frame.png"));
    environment.insert("VELKARO_SCREENSHOT_DELAY_MS", "1");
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

    std::vector<double> program, floor;
    for (int i = 0; i < runs; ++i) {
        const double empty = TimeToFirstFrame(bin.filePath("bench_startup_empty_window"), environment);
        const double velkaro = TimeToFirstFrame(bin.filePath("velkaro"), environment);
        if (empty < 0 || velkaro < 0) {
            std::fprintf(stderr, "run %d: a program did not report its first frame\n", i + 1);
            return 1;
        }
        floor.push_back(empty);
        program.push_back(velkaro);
    }
    const double p = Median(program), f = Median(floor);
    std::printf(
        "startup to first frame (median of %d): velkaro %.1f ms, empty Qt Quick window %.1f ms, ratio %.2f\n",
        runs, p, f, f > 0 ? p / f : 0.0);
    QFile::remove(bin.filePath("start_frame.png"));
    QFile::copy(scratch.filePath("frame.png"), bin.filePath("start_frame.png"));
    std::printf("ROW\tstart to the sign-in form (bench/startup)\tempty Qt Quick window %.1f ms\t%.1f ms\t%.2f×\t≤ 1.5×\t%s\n",
                f, p, f > 0 ? p / f : 0.0, f > 0 && p <= 1.5 * f ? "yes" : "NO");
    return 0;
}
