// The trend plot with a day of samples at 1 s (86 400 samples of nine curves, with gaps): a whole repaint
// of the day at 900 x 400 px on the offscreen platform, timed from the call to the end of the paint, and the
// resident memory that the series and the plot add. Prints rows "ROW<TAB>what<TAB>figure<TAB>goal".
#include <QApplication>
#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Stats.h"
#include "platform/QtForm.h"
#include "tools/TrendPlot.h"

namespace {
constexpr int Samples = 86'400;
constexpr int Repaints = 200;
constexpr double RepaintGoalMs = 16;
constexpr double MemoryGoalBytes = 20e6;
const QSize PlotSize(900, 400);

std::string Text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The resident memory of this process, in bytes: all of it (VmRSS), the anonymous part (the heap and
// other private memory) and the file-backed part (libraries' code and fonts, paged in on first use).
struct Resident {
    double all = 0, anonymous = 0, fileBacked = 0;
    Resident operator-(const Resident& o) const {
        return {all - o.all, anonymous - o.anonymous, fileBacked - o.fileBacked};
    }
};

Resident ResidentNow() {
    Resident resident;
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return resident;
    const auto bytes = [](const QByteArray& line) {
        return line.split(':').back().trimmed().split(' ').front().toDouble() * 1024;
    };
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) resident.all = bytes(line);
        if (line.startsWith("RssAnon:")) resident.anonymous = bytes(line);
        if (line.startsWith("RssFile:")) resident.fileBacked = bytes(line);
    }
    return resident;
}

std::string MiB(double bytes) { return Text("%.1f MiB", bytes / (1024 * 1024)); }

// A day of a warming furnace and its neighbours: noise on every curve, a thermocouple that fails for an
// hour, and a read that fails now and then.
void Fill(tools::TrendSeries& series) {
    const auto start = std::chrono::system_clock::now() - std::chrono::hours(24);
    for (int s = 0; s < Samples; ++s) {
        const double hours = s / 3600.0;
        tools::TrendSample sample{start + std::chrono::seconds(s), {}, {}};
        const bool readFailed = s % 997 == 0;
        for (int curve = 0; curve < tools::TrendCurves && !readFailed; ++curve) {
            if (curve == 3 && hours > 10 && hours < 11) continue;
            const double level = 20 + 10 * curve + 15 * (1 - std::exp(-hours / (1 + curve)));
            const double noise = 0.4 * std::sin(s * (0.7 + 0.13 * curve)) + 0.2 * std::sin(s * 2.9);
            sample.celsius[curve] = std::round((level + 3 * std::sin(hours / (2 + curve)) + noise) * 10) / 10;
        }
        series.append(sample);
    }
}

void Row(const std::string& what, const std::string& figure, const std::string& goal = "") {
    std::printf("ROW\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), goal.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QFont font = form::songti(9);
    {
        // Qt's own first-use costs (fonts, glyphs, the backing store's machinery) belong to neither.
        tools::TrendSeries empty;
        tools::TrendPlot warmUp(empty);
        warmUp.setFont(font);
        warmUp.resize(PlotSize);
        warmUp.show();
        warmUp.repaint();
    }
    QApplication::processEvents();
    const Resident before = ResidentNow();

    tools::TrendSeries series;
    Fill(series);
    const Resident filled = ResidentNow();
    tools::TrendPlot plot(series);
    plot.setFont(font);
    plot.resize(PlotSize);
    plot.show();
    QApplication::processEvents();
    plot.setView({series.timeAt(0), series.timeAt(series.size() - 1) + 1});

    std::vector<double> repaints, traces;
    for (int i = 0; i < Repaints; ++i) {
        auto begin = std::chrono::steady_clock::now();
        plot.repaint();
        repaints.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());

        begin = std::chrono::steady_clock::now();
        for (int curve = 0; curve < tools::TrendCurves; ++curve)
            (void)series.trace(curve, plot.view(), plot.plotArea().width(), series.size());
        traces.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    const Resident added = ResidentNow() - before;
    const Resident samples = filled - before;

    const Summary repaint(repaints);
    const std::string size = std::to_string(PlotSize.width()) + " x " + std::to_string(PlotSize.height());
    Row("Trend plot: a whole repaint of 24 h at 1 s (86 400 samples x 9 curves, with gaps), " + size +
            " px (" + std::to_string(Repaints) + " repaints)",
        repaint.text(2) + " ms", "under 16 ms" + verdict(repaint.median < RepaintGoalMs));
    Row("  of it, the min/max per pixel column of the nine curves (timed alone)",
        Summary(traces).text(2) + " ms");
    Row("Trend plot: resident memory added by those samples and the plot shown and painted (VmRSS after less "
        "before)",
        MiB(added.all) + Text(" (%.1f MB)", added.all / 1e6),
        "under 20 MB" + verdict(added.all < MemoryGoalBytes));
    Row("  of it anonymous: the samples; the plot (its backing store 1.4 MB of it)",
        MiB(samples.anonymous) + "; " + MiB(added.anonymous - samples.anonymous));
    Row("  of it file-backed: Qt's code and the font's pages first used by the plot", MiB(added.fileBacked));
    return 0;
}
