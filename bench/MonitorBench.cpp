// The traffic monitor: one AppendMonitor with 1 000, 10 000 and 100 000 frames already in it, each followed
// by a turn of the event loop, in which the line goes into the box and is painted; and 100 000 appends in
// a row, then the turn that takes them in and paints them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "BenchRig.h"

namespace {
// A frame as the command path logs it: "接收: ", CR LF, the reply in hexadecimal.
const std::string Line = "接收: \r\n01 03 10 00 F0 00 F9 00 E4 00 EB 01 23 00 F9 00 D2 01 0D 9E 54";

struct Window {
    Window() : window(rig.context) { window.show(); }
    void fill(long lines) {
        form::control<QPushButton>(&window, "Command23")->click();  // CLR
        for (long i = 0; i < lines; ++i) window.AppendMonitor(Line);
        QApplication::processEvents();
    }
    BenchRig rig;
    frmMain window;
};

void AppendMonitorWithLinesAlreadyIn(benchmark::State& state) {
    Window w;
    w.fill(state.range(0));
    const long refillAfter = std::max(100L, state.range(0) / 10);
    long added = 0;
    for (auto _ : state) {
        w.window.AppendMonitor(Line);
        QApplication::processEvents();
        // Kept within 10 % of the size asked for: back to it after that many appends.
        if (++added == refillAfter) {
            state.PauseTiming();
            w.fill(state.range(0));
            added = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(AppendMonitorWithLinesAlreadyIn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void HundredThousandAppends(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        w.fill(0);
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) w.window.AppendMonitor(Line);
        QApplication::processEvents();
    }
}
BENCHMARK(HundredThousandAppends)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
