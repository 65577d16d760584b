// Reply latency of "读取所有" (Command12) against the virtual module at 9600 bit/s with its bytes paced,
// from the button's click to the eight values painted, set against two floors; then the same read by
// mbpoll's own polling loop against the same module. Prints rows "ROW<TAB>what<TAB>figure<TAB>goal".
//
// The physical floor is what the line and the module take: the request (8 bytes, 8.33 ms) and the reply
// (21 bytes, 21.9 ms) at 10 bits a character, and between them the module's turnaround, read from its
// log. The tool's read ends later by design: the polling tick that collects the reply's last byte (0 to
// 50 ms after it), the frame gap by the port object's rule (the first later tick whose tick-counter
// reading is more than 100 ms after the collecting tick's: 150 ms with ticks exactly 50 ms apart, 100 ms
// when the millisecond count moved on by one) and the 300 ms settle delay. The floor with those waits is
// worked out for each read on its own polling ticks. On the pseudo-terminal the request arrives at once
// and only the reply is paced, so the reply can be in 8.33 ms before the physical floor: the collecting
// tick is then the one that did collect it.
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRig.h"
#include "MbpollLoop.h"
#include "Stats.h"
#include "support/SimProcess.h"

namespace {
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr double CharacterMs = 10 / 9600.0 * 1000;
constexpr double RequestMs = 8 * CharacterMs;
constexpr double ReplyMs = 21 * CharacterMs;
constexpr double FrameGapMs = 100;
constexpr double SettleMs = 300;

// CPU time of the calling thread. The window does all its work on the user-interface thread; the
// module's log is read by a thread of its own, which is not the tool's work.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The module's turnarounds in its log: from each request taken ("rx") to its reply going out ("tx"),
// in milliseconds (the log counts whole milliseconds).
std::vector<double> turnarounds(const std::string& log) {
    std::vector<double> out;
    std::istringstream lines(log);
    std::optional<double> request;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        double seconds = 0;
        std::string what;
        if (!(words >> seconds >> what)) continue;
        if (what == "tx" && request) out.push_back((seconds - *request) * 1000);
        request = what == "rx" ? std::optional(seconds) : std::nullopt;
    }
    return out;
}

struct Tick {
    Clock::time_point at;
    std::uint32_t count;  // the tick counter as the port object read it in this tick
};

struct Read {
    Clock::time_point click, oncomm, decoded, shown;
    double cpuMs = 0;
    std::vector<Tick> polls;                   // every polling tick from the click on
    std::optional<Clock::time_point> collect;  // the last tick that collected bytes before OnComm
};

double since(Clock::time_point from, Clock::time_point to) { return Ms(to - from).count(); }

// The earliest moment the design lets the values be shown, in ms after the click, on this read's own
// polling ticks: the first tick at or after the reply's last byte (by the physical floor, or the tick
// that did collect it when that came sooner), the tick that ends the frame by the rule, then the settle.
std::optional<double> floorWithWaits(const std::vector<Tick>& ticks, Clock::time_point click,
                                     Clock::time_point collected, double physicalMs) {
    const auto lastByte = click + std::chrono::duration_cast<Clock::duration>(Ms(physicalMs));
    const auto collecting = std::find_if(
        ticks.begin(), ticks.end(), [&](const Tick& t) { return t.at >= lastByte || t.at >= collected; });
    if (collecting == ticks.end()) return std::nullopt;
    const auto ends = std::find_if(collecting, ticks.end(),
                                   [&](const Tick& t) { return t.count - collecting->count > FrameGapMs; });
    if (ends == ticks.end()) return std::nullopt;
    return since(click, ends->at) + SettleMs;
}

class ToolReads {
  public:
    ToolReads(const std::string& device) : rig({{1, QString::fromStdString(device)}}), window(rig.context) {
        window.show();
        window.view().setListIndex("ComboPort", 0);
        window.view().setListIndex("Combt", 5);  // 9600
        form::control<QPushButton>(&window, "cmdOpenPort")->click();
        if (!window.oComm().PortOpen()) throw std::runtime_error("the tool did not open " + device);
        window.view().setText("Slaveaddr", "1");
        pollConnection = rig.pollTimer().Tick.subscribe([this] { polled(); });
        oncommConnection = window.oComm().OnComm.subscribe([this] {
            if (current && current->oncomm == Clock::time_point{}) current->oncomm = Clock::now();
        });
        // Subscribed after the command path, so it runs once ProcessReply has filled the boxes.
        timer1Connection = window.Timer1().Tick.subscribe([this] {
            if (current && valuesShown()) current->decoded = Clock::now();
        });
        for (int n = 1; n <= 8; ++n) {
            auto* box = form::control<QLineEdit>(&window, "CH" + std::to_string(n));
            boxes.push_back(box);
            box->installEventFilter(&painted);
        }
        painted.onPaint = [this] {
            if (current && current->decoded != Clock::time_point{} && ++paints == 8) {
                current->shown = Clock::now();
                loop.quit();
            }
        };
    }

    // One read, clicked `phaseMs` after a polling tick.
    Read read(int phaseMs) {
        waitForPoll();
        QTimer::singleShot(phaseMs, Qt::PreciseTimer, [this] { click(); });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(3000);
        loop.exec();
        Read done = *current;
        current.reset();
        if (done.shown == Clock::time_point{} || !valuesShown())
            throw std::runtime_error(
                "a read of all eight temperatures got no values within 3 s; the monitor ends:\n" +
                monitorTail() + "\n" + std::to_string(done.polls.size()) + " polls, decoded " +
                std::to_string(done.decoded != Clock::time_point{}) + ", paints " + std::to_string(paints));
        return done;
    }

    void close() { form::control<QPushButton>(&window, "cmdClosePort")->click(); }
    std::string monitorTail() const {
        const std::string text = window.MonitorText();
        return text.substr(text.size() > 200 ? text.size() - 200 : 0);
    }

  private:
    struct PaintFilter : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && onPaint) onPaint();
            return false;
        }
    };

    void click() {
        current = Read{};
        paints = 0;
        current->click = Clock::now();
        cpuAtClick = threadCpuMs();
        form::control<QPushButton>(&window, "Command12")->click();
    }
    void polled() {
        const auto now = Clock::now();
        if (waitingForPoll) {
            waitingForPoll = false;
            loop.quit();
        }
        if (!current) return;
        current->polls.push_back({now, rig.ticks.last});
        if (window.oComm().DataLen() > lastDataLen && current->oncomm == Clock::time_point{})
            current->collect = now;
        lastDataLen = window.oComm().DataLen();
    }
    void waitForPoll() {
        waitingForPoll = true;
        loop.exec();
        lastDataLen = window.oComm().DataLen();
    }
    bool valuesShown() const {
        return std::all_of(boxes.begin(), boxes.end(), [](const QLineEdit* box) {
            bool ok = false;
            box->text().toDouble(&ok);
            return ok;
        });
    }

  public:
    double cpuAtClick = 0;

  private:
    BenchRig rig;
    frmMain window;
    std::vector<QLineEdit*> boxes;
    PaintFilter painted;
    QEventLoop loop;
    std::optional<Read> current;
    int paints = 0;
    int lastDataLen = 0;
    bool waitingForPoll = false;
    Connection pollConnection, oncommConnection, timer1Connection;
};

void row(const std::string& what, const std::string& figure, const std::string& goal = "") {
    std::printf("ROW\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), goal.c_str());
}

struct ToolFigures {
    std::vector<double> totals, floors, cpu, settles, finish;
    std::vector<double> turnaround;
};

ToolFigures toolReads(SimProcess& sim, int reads, bool details) {
    ToolFigures f;
    ToolReads tool(sim.device());
    for (int warm = 0; warm < 2; ++warm) tool.read(25);
    struct Timed {
        Read read;
        double cpuMs;
    };
    std::vector<Timed> done;
    const std::size_t logFrom = sim.log().size();
    for (int i = 0; i < reads; ++i) {
        // Clicks spread evenly over the 50 ms polling period.
        const Read r = tool.read(i * 50 / reads);
        done.push_back({r, threadCpuMs() - tool.cpuAtClick});
    }
    tool.close();
    f.turnaround = turnarounds(sim.log().substr(logFrom));
    if (f.turnaround.empty()) throw std::runtime_error("the module logged no turnaround");
    const double physical = RequestMs + Summary(f.turnaround).median + ReplyMs;
    for (const auto& [r, cpuMs] : done) {
        if (r.oncomm == Clock::time_point{} || !r.collect)
            throw std::runtime_error("a read without its polling ticks");
        const auto floor = floorWithWaits(r.polls, r.click, *r.collect, physical);
        if (!floor) throw std::runtime_error("a read without its polling ticks");
        f.totals.push_back(since(r.click, r.shown));
        f.floors.push_back(*floor);
        f.cpu.push_back(cpuMs);
        f.settles.push_back(since(r.oncomm, r.decoded));
        f.finish.push_back(since(r.decoded, r.shown));
        if (details)
            std::fprintf(stderr,
                         "read %2zu: total %6.1f, floor with waits %6.1f; collected at %5.1f, OnComm at "
                         "%6.1f, decoded %6.1f after it, shown %4.1f later\n",
                         f.totals.size(), f.totals.back(), *floor, since(r.click, *r.collect),
                         since(r.click, r.oncomm), since(r.oncomm, r.decoded), since(r.decoded, r.shown));
    }
    return f;
}

std::string ms(double value, int decimals = 1) {
    char out[32];
    std::snprintf(out, sizeof out, "%.*f ms", decimals, value);
    return out;
}

void printRows(const ToolFigures& tool, const LoopReads& mbpoll, int reads) {
    const Summary total(tool.totals), turnaround(tool.turnaround), withWaits(tool.floors), toolCpu(tool.cpu),
        mbWall(mbpoll.wallMs), mbCpu(mbpoll.cpuMs);
    const double physical = RequestMs + turnaround.median + ReplyMs;
    std::vector<double> waits, overheads;
    for (std::size_t i = 0; i < tool.totals.size(); ++i) {
        waits.push_back(tool.floors[i] - physical);
        overheads.push_back(tool.totals[i] - tool.floors[i]);
    }
    const Summary over(overheads);
    const std::string n = std::to_string(reads);
    row("Reply latency, 读取所有 (Command12) at 9600 bit/s, " + n + " reads: click to the eight values shown",
        total.text(1) + " ms");
    row("  module turnaround, tmx810-sim's log (whole ms): request taken to reply sent",
        turnaround.text(1) + " ms");
    row("  physical floor: request 8 B " + ms(RequestMs, 2) + " + turnaround " + ms(turnaround.median) +
            " + reply 21 B " + ms(ReplyMs) + ", 10 bits a character",
        ms(physical));
    row("  latency / physical floor (medians)", ratio(total.median, physical),
        "no goal: the design's waits below are most of it");
    row("  design's own waits: polling tick that collects (0-50) + frame gap (100-150) + settle 300 ms",
        Summary(waits).text(1) + " ms", "400-500 ms by design");
    row("  floor with the design's waits: physical floor + waits, on each read's own ticks",
        withWaits.text(1) + " ms");
    row("  latency / floor with the design's waits (medians)", ratio(total.median, withWaits.median));
    row("  overhead above the floor with the design's waits", over.text(1) + " ms",
        "median <= 5 ms" + verdict(over.median <= 5));
    row("  frame end (OnComm) to values decoded (Timer1 300 ms + ProcessReply)",
        Summary(tool.settles).text(1) + " ms");
    row("  values decoded to painted", Summary(tool.finish).text(2) + " ms");
    row("Same read by mbpoll's own polling loop (-l 100), " + n + " reads: request to values printed",
        mbWall.text(1) + " ms");
    row("  mbpoll / physical floor (medians; the pseudo-terminal carries the request at once)",
        ratio(mbWall.median, physical));
    row("  tool / mbpoll, wall time per read (medians)", ratio(total.median, mbWall.median));
    row("CPU time per read: tool, its window's thread from click to values shown", toolCpu.text(2) + " ms");
    row("CPU time per read: mbpoll, one turn of its polling loop", mbCpu.text(2) + " ms");
    row("  tool / mbpoll, CPU time per read (medians)", ratio(toolCpu.median, mbCpu.median));
}
}  // namespace

int main(int argc, char** argv) {
    int reads = 20;
    bool details = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reads") && i + 1 < argc) reads = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--details")) details = true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        // Not quiet: its log gives the turnaround (and goes to standard error).
        SimProcess sim;
        const ToolFigures tool = toolReads(sim, reads, details);
        const LoopReads mbpoll = MbpollLoop(sim.device(), 100).run(1, reads);
        printRows(tool, mbpoll, reads);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reply: %s\n", e.what());
        return 1;
    }
    return 0;
}
