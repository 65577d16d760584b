// The trend's beat against the virtual module at 9600 bit/s: the poller on the window's line, first at
// the shortest interval it offers there, then at 100 ms, which it does not offer. Prints rows
// "ROW<TAB>what<TAB>figure<TAB>goal": the samples and the beats skipped, and one poll from its beat to
// its sample beside the physical floor of its two requests and replies.
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRig.h"
#include "Stats.h"
#include "support/SimProcess.h"
#include "tools/TrendPoller.h"

namespace {
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int RunSeconds = 20;
constexpr double CharacterMs = 10 / 9600.0 * 1000;
// The channels' read (8 + 21 bytes) and the module's (8 + 7), with the module's turnaround of about
// 5 ms each (its log in the reply latency rows).
constexpr double FloorMs = (8 + 21 + 8 + 7) * CharacterMs + 2 * 5.0;

void row(const std::string& what, const std::string& figure, const std::string& goal = "") {
    std::printf("ROW\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), goal.c_str());
}

struct Run {
    tools::TrendCounts counts;
    std::vector<double> polls;  // from a beat to its sample, ms
};

class TrendOnSim {
  public:
    explicit TrendOnSim(const std::string& device)
        : rig({{1, QString::fromStdString(device)}}), window(rig.context) {
        window.show();
        window.view().setListIndex("ComboPort", 0);
        window.view().setListIndex("Combt", 5);  // 9600
        form::control<QPushButton>(&window, "cmdOpenPort")->click();
        if (!window.oComm().PortOpen()) throw std::runtime_error("the tool did not open " + device);
        auto beat = rig.context.makeTimer();
        beatConnection = beat->Tick.subscribe([this] { beatAt = Clock::now(); });  // before the poller's
        poller = std::make_unique<tools::TrendPoller>(
            window.line(), std::move(beat),
            tools::TrendPoller::Window{
                .unavailable = [] { return std::nullopt; },
                .module =
                    [] {
                        return std::optional(tools::TrendModule{"COM1", 1, {9600}});
                    },
                .showOnPanels = [this](const modbus::Request& r,
                                       const ByteArray& reply) { window.ShowOnPanels(r, reply); },
                .monitor = [](const std::string&) {},
                .wallTime = [] { return std::chrono::system_clock::now(); },
            });
        sampleConnection = poller->OnSample.subscribe([this](const tools::TrendSample&) {
            current.polls.push_back(Ms(Clock::now() - beatAt).count());
        });
        countsConnection =
            poller->OnCounts.subscribe([this](const tools::TrendCounts& c) { current.counts = c; });
    }

    client::Milliseconds shortest() const { return poller->shortestInterval(); }

    // Polls for RunSeconds, the beats `phaseMs` after the port's polling ticks.
    Run poll(client::Milliseconds interval, int phaseMs) {
        current = {};
        QEventLoop loop;
        {
            const Connection tick = rig.pollTimer().Tick.subscribe([&] { loop.quit(); });
            loop.exec();
        }
        QTimer::singleShot(phaseMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        beatAt = Clock::now();
        poller->start(interval);
        QTimer::singleShot(RunSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        poller->stop();
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);  // what is still on the line
        loop.exec();
        return current;
    }

  private:
    BenchRig rig;
    frmMain window;
    std::unique_ptr<tools::TrendPoller> poller;
    Clock::time_point beatAt;
    Run current;
    Connection beatConnection, sampleConnection, countsConnection;
};

std::string counted(const tools::TrendCounts& c) {
    return std::to_string(c.samples) + " samples, " + std::to_string(c.skipped) + " beats skipped, " +
           std::to_string(c.timeouts) + " timeouts";
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        SimProcess sim({"--quiet"});
        TrendOnSim trend(sim.device());
        const auto shortest = trend.shortest();
        // A beat 30 ms after a polling tick: on the pseudo-terminal, which carries the request at once, the
        // channels' reply (5 ms turnaround, 21.9 ms on the line) comes just after the next tick.
        const Run held = trend.poll(shortest, 30);
        const Run fast = trend.poll(client::Milliseconds(100), 30);
        const Summary poll(held.polls);
        row("Trend at 9600 bit/s against tmx810-sim, " + std::to_string(RunSeconds) +
                " s at its shortest interval offered, " + std::to_string(shortest.count()) +
                " ms, each beat 30 ms after a polling tick",
            counted(held.counts), "no beat skipped" + verdict(held.counts.skipped == 0));
        row("  one poll, beat to sample: both reads, each reply taken at a 50 ms polling tick",
            poll.text(1) + " ms");
        char floor[16];
        std::snprintf(floor, sizeof floor, "%.1f ms", FloorMs);
        row("  physical floor: 8 + 21 B and 8 + 7 B at 10 bits a character, 2 turnarounds of 5 ms", floor);
        row("  trend beat at 9600 / its physical floor (medians)", ratio(poll.median, FloorMs),
            "no goal: the interval offered is what the polling ticks hold");
        row("  the same " + std::to_string(RunSeconds) + " s at 100 ms, not offered at 9600",
            counted(fast.counts), "beats skipped, and said");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_trend_beat: %s\n", e.what());
        return 1;
    }
    return 0;
}
