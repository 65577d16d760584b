// Reply latency of "读取所有" (Command12) against the virtual module at 9600 bit/s with its bytes paced,
// from the button's click to the eight values painted, set against the floor the design allows; then the
// same read by mbpoll against the same module. Prints rows "ROW<TAB>what<TAB>figure<TAB>goal".
//
// The floor of one read, counted on this read's own polling ticks: the request (8 bytes) and the reply
// (21 bytes) on the line at 10 bits per byte, 30.2 ms, so the reply's last byte is in at click + 30.2 ms
// at the earliest; the wait for the polling tick that collects it (0 to 50 ms, the polling phase); the
// frame gap as the port object's rule finds it: the first later tick whose tick-counter reading is more
// than 100 ms after the collecting tick's, which with ticks exactly 50 ms apart is the third, 150 ms
// later (the second reads 100 ms: not more, unless the millisecond count moved on by one); then the
// 300 ms settle delay. On the pseudo-terminal the request arrives at once and only the reply is paced, so
// the reply can be complete a few milliseconds before 30.2 ms: the collecting tick is then the one that
// did collect it. A second figure counts the gap as 100 to 150 ms after the reply's last byte on the line:
// up to the first tick more than 100 ms after it.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include <string>
#include <vector>

#include "BenchRig.h"
#include "Stats.h"
#include "support/SimProcess.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr double BitsPerByte = 10;
constexpr double Rate = 9600;
constexpr double TransmissionMs = (8 + 21) * BitsPerByte / Rate * 1000;
constexpr double FrameGapMs = 100;
constexpr double SettleMs = 300;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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

// The read as the design allows it, on this read's own polling ticks.
struct Floor {
    double byRuleMs;      // transmission, wait for the collecting tick, the rule's gap, settle
    double gapMs;         // of byRuleMs: from the last byte to the tick that ends the frame
    double byLastByteMs;  // transmission, the first tick more than 100 ms after the last byte, settle
};

std::optional<Floor> floorOf(const std::vector<Tick>& ticks, Clock::time_point click,
                             Clock::time_point collected) {
    const auto lastByte = click + std::chrono::duration_cast<Clock::duration>(Ms(TransmissionMs));
    const auto collecting = std::find_if(
        ticks.begin(), ticks.end(), [&](const Tick& t) { return t.at >= lastByte || t.at >= collected; });
    if (collecting == ticks.end()) return std::nullopt;
    const auto ends = std::find_if(collecting, ticks.end(),
                                   [&](const Tick& t) { return t.count - collecting->count > FrameGapMs; });
    const auto afterGap = std::find_if(ticks.begin(), ticks.end(),
                                       [&](const Tick& t) { return since(lastByte, t.at) > FrameGapMs; });
    if (ends == ticks.end() || afterGap == ticks.end()) return std::nullopt;
    return Floor{since(click, ends->at) + SettleMs, since(lastByte, ends->at),
                 since(click, afterGap->at) + SettleMs};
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
        cpuAtClick = processCpuMs();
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

struct Run {
    double wallMs;
    double cpuMs;
};

// One read by mbpoll: holding registers 0x0028 to 0x002F of station 1 at 9600 bit/s 8N1, once.
Run mbpoll(const std::string& device, bool check) {
    std::vector<std::string> args = {"mbpoll", "-m", "rtu", "-a", "1",  "-b", "9600", "-P", "none", "-s",
                                     "1",      "-t", "4",   "-0", "-r", "40", "-c",   "8",  "-1",   device};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "mbpoll", &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("mbpoll cannot be started");
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) output.append(chunk, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    const bool ok =
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.find("[47]:") != std::string::npos;
    if (check && !ok) throw std::runtime_error("mbpoll read nothing:\n" + output);
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {since(start, end), cpu};
}

void row(const std::string& what, const std::string& figure, const std::string& goal = "") {
    std::printf("ROW\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), goal.c_str());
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
        SimProcess sim({"--quiet"});
        std::vector<double> totals, floors, overheads, gaps, overLastByte, cpu, settles, finish;
        {
            ToolReads tool(sim.device());
            for (int warm = 0; warm < 2; ++warm) tool.read(25);
            for (int i = 0; i < reads; ++i) {
                // Clicks spread evenly over the 50 ms polling period.
                const Read r = tool.read(i * 50 / reads);
                const double cpuMs = processCpuMs() - tool.cpuAtClick;
                if (r.oncomm == Clock::time_point{} || !r.collect)
                    throw std::runtime_error("a read without its polling ticks");
                const auto floor = floorOf(r.polls, r.click, *r.collect);
                if (!floor) throw std::runtime_error("a read without its polling ticks");
                const double total = since(r.click, r.shown);
                totals.push_back(total);
                floors.push_back(floor->byRuleMs);
                overheads.push_back(total - floor->byRuleMs);
                gaps.push_back(floor->gapMs);
                overLastByte.push_back(total - floor->byLastByteMs);
                cpu.push_back(cpuMs);
                settles.push_back(since(r.oncomm, r.decoded));
                finish.push_back(since(r.decoded, r.shown));
                if (details)
                    std::fprintf(
                        stderr,
                        "read %2d: phase %2d ms, total %6.1f, floor %6.1f (gap %5.1f), overhead %5.1f; "
                        "collected at %5.1f, OnComm at %6.1f, decoded %6.1f after it, shown %4.1f "
                        "later\n",
                        i, i * 50 / reads, total, floor->byRuleMs, floor->gapMs, total - floor->byRuleMs,
                        since(r.click, *r.collect), since(r.click, r.oncomm), since(r.oncomm, r.decoded),
                        since(r.decoded, r.shown));
            }
            tool.close();
        }
        std::vector<double> mbWall, mbCpu;
        mbpoll(sim.device(), true);
        for (int i = 0; i < reads; ++i) {
            const Run run = mbpoll(sim.device(), true);
            mbWall.push_back(run.wallMs);
            mbCpu.push_back(run.cpuMs);
        }

        const Summary total(totals), over(overheads), toolCpu(cpu), mbw(mbWall), mbc(mbCpu);
        row("Reply latency, 读取所有 (Command12) at 9600 bit/s, " + std::to_string(reads) +
                " reads: click to the eight values shown",
            total.text(1) + " ms");
        row("  floor: 30.2 ms on the line + wait for the polling tick + frame gap by the rule + 300 ms "
            "settle",
            Summary(floors).text(1) + " ms");
        row("  of it, reply's last byte to frame end (wait for the collecting tick, then >100 ms by the tick "
            "count)",
            Summary(gaps).text(1) + " ms", "100-150 ms in the goal's floor");
        row("  overhead above the floor", over.text(1) + " ms", "median <= 5 ms" + verdict(over.median <= 5));
        row("  overhead above a floor with the gap counted 100-150 ms from the reply's last byte",
            Summary(overLastByte).text(1) + " ms", "no goal: the rule's own wait, see docs/performance.md");
        row("  frame end (OnComm) to values decoded (Timer1 300 ms + ProcessReply)",
            Summary(settles).text(1) + " ms");
        row("  values decoded to painted", Summary(finish).text(2) + " ms");
        row("Same read by mbpoll, one process per read: wall time", mbw.text(1) + " ms");
        row("  tool / mbpoll, wall time per read (medians)", ratio(total.median, mbw.median));
        row("CPU time per read: tool, click to values shown", toolCpu.text(2) + " ms");
        row("CPU time per read: mbpoll, its whole process", mbc.text(2) + " ms");
        row("  tool / mbpoll, CPU time per read (medians)", ratio(toolCpu.median, mbc.median));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reply: %s\n", e.what());
        return 1;
    }
    return 0;
}
