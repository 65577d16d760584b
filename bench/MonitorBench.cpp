// The traffic monitor: one AppendMonitor with 1 000, 10 000 and 100 000 frames already in it, timed until
// the box has painted the new line; and 100 000 appends in a row, timed until the box has painted them.
// The box takes appended lines in at a later turn of the event loop and paints at a later one still, so
// each timing runs the event loop until a paint of the box's viewport finds the new text in the box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "BenchRig.h"

namespace {
// A frame as the command path logs it: "接收: ", CR LF, the reply in hexadecimal.
const std::string Line = "接收: \r\n01 03 10 00 F0 00 F9 00 E4 00 EB 01 23 00 F9 00 D2 01 0D 9E 54";

// Notes the first paint of the viewport that shows more text than the box held when it was armed.
class PaintWatch final : public QObject {
  public:
    explicit PaintWatch(QPlainTextEdit* box) : box_(box) { box_->viewport()->installEventFilter(this); }
    void arm() {
        before_ = box_->document()->characterCount();
        painted_ = false;
    }
    // Runs the event loop until that paint has happened; throws when none comes within 10 s.
    void waitForPaint() {
        QElapsedTimer waited;
        waited.start();
        while (!painted_) {
            QApplication::processEvents();
            if (waited.elapsed() > 10000) throw std::runtime_error("the monitor painted nothing within 10 s");
        }
    }

  private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && box_->document()->characterCount() > before_) painted_ = true;
        return false;
    }
    QPlainTextEdit* box_;
    int before_ = 0;
    bool painted_ = false;
};

struct Window {
    Window() : window(rig.context), paints(form::control<QPlainTextEdit>(&window, "txtMonitor")) {
        window.show();
    }
    // CLR, then `lines` frames, shown.
    void fill(long lines) {
        form::control<QPushButton>(&window, "Command23")->click();
        QApplication::processEvents();
        if (lines == 0) return;
        appendShown(lines);
    }
    // `lines` frames appended, then the event loop until the box has painted them.
    void appendShown(long lines) {
        paints.arm();
        for (long i = 0; i < lines; ++i) window.AppendMonitor(Line);
        paints.waitForPaint();
    }
    BenchRig rig;
    frmMain window;
    PaintWatch paints;
};

void AppendMonitorWithLinesAlreadyIn(benchmark::State& state) {
    Window w;
    w.fill(state.range(0));
    const long refillAfter = std::max(100L, state.range(0) / 10);
    long added = 0;
    for (auto _ : state) {
        w.appendShown(1);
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
        w.appendShown(100000);
    }
}
BENCHMARK(HundredThousandAppends)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_monitor: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
