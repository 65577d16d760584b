/*
 * Polls the lines of a plant file and serves the results over HTTP until a signal ends it. Serve
 * reads the plant, blocks the control signals, opens the HTTP listener and builds a Polling, which
 * owns the registry, the metrics and one poller per line. The main thread then only waits for
 * signals. On SIGHUP it replaces the whole Polling, while the listener stays open throughout.
 */
#include "Serve.h"

#include <prometheus/exposer.h>
#include <prometheus/registry.h>
#include <pthread.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "CommandSupport.h"
#include "LinePoller.h"
#include "Output.h"
#include "PlantConfig.h"

namespace ctl {
namespace {

// A log line on standard error, stamped; the pollers' threads write whole lines.
void say(const std::string& text) {
    // One mutex for all callers. The time is taken under it, so stamps are read in the order the
    // lines are written.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::cerr << IsoTime(std::chrono::system_clock::now()) << " " << text << std::endl;
}

// The plant of the file, or why it is refused: "plant.ini:7: baud: ...".
std::variant<Plant, std::string> readPlant(const std::string& file) {
    std::ifstream in(file);
    if (!in) return file + ": cannot be read";
    std::stringstream text;
    text << in.rdbuf();
    auto plant = ParsePlant(text.str());
    if (auto* error = std::get_if<PlantError>(&plant))
        return error->line ? file + ":" + std::to_string(error->line) + ": " + error->reason
                           : file + ": " + error->reason;
    return std::get<Plant>(plant);
}

// One reading of the plant file at work: its metrics and a poller per line.
class Polling {
  public:
    Polling(const Plant& plant, const Options& o)
        : registry_(std::make_shared<prometheus::Registry>()), metrics_(*registry_) {
        for (const PlantLine& line : plant.lines) {
            // A copy per line: the plant file's latency, echo and RS-485 settings replace those of
            // the command line, and tracing is off.
            Options own = o;
            own.latencyMs = static_cast<int>(line.latency.count());
            own.echo = modbus::EchoModeName(line.echo);
            own.rs485 = line.rs485;
            own.trace = false;
            // The opening function holds copies of `own` and `line`, because `own` ends with this
            // pass of the loop while the poller goes on.
            pollers_.push_back(std::make_unique<LinePoller>(
                line,
                [own, line] {
                    return openPort(own, line.port, line.line, InUseCheck::BeforeSending,
                                    [name = line.name](const std::string& notice) {
                                        say("line " + name + ": " + notice);
                                    });
                },
                metrics_, say));
        }
    }
    std::shared_ptr<prometheus::Registry> registry() const { return registry_; }

  private:
    // Declared before metrics_, which is built from it.
    std::shared_ptr<prometheus::Registry> registry_;
    PlantMetrics metrics_;
    std::vector<std::unique_ptr<LinePoller>> pollers_;  // last: they stop before the metrics go
};

// SIGHUP, SIGTERM and SIGINT, blocked in every thread and taken by sigwait.
sigset_t controlSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&set, s);
    // Threads inherit the mask of the thread that starts them, so this must run before the
    // listener and the pollers start theirs. In a thread without it, a SIGHUP could end the
    // process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

// Cuts at the last colon: "localhost:9100" gives "localhost", and text without a colon stays
// whole. The port printed comes from the listener itself.
std::string hostOf(const std::string& listen) { return listen.substr(0, listen.rfind(':')); }
}  // namespace

int Serve(const Options& o) {
    auto first = readPlant(o.file);
    // At the start a bad plant ends the command; on SIGHUP it is only logged.
    if (auto* why = std::get_if<std::string>(&first)) throw Stop(BadUsage, *why);
    Plant plant = std::get<Plant>(first);
    const sigset_t signals = controlSignals();
    std::unique_ptr<prometheus::Exposer> exposer;
    try {
        exposer = std::make_unique<prometheus::Exposer>(plant.listen);
    } catch (const std::exception& e) {
        throw Stop(PortNotOpen, "cannot serve metrics at " + plant.listen + ": " + e.what());
    }
    auto polling = std::make_unique<Polling>(plant, o);
    exposer->RegisterCollectable(polling->registry());
    // Said once /metrics answers: a scrape that follows this line never meets a 404.
    std::cout << "http://" << hostOf(plant.listen) << ":" << exposer->GetListeningPorts().front()
              << "/metrics" << std::endl;
    say("serving " + std::to_string(plant.lines.size()) + " lines from " + o.file);
    int number = 0;
    for (;;) {
        sigwait(&signals, &number);
        if (number != SIGHUP) break;
        auto again = readPlant(o.file);
        if (auto* why = std::get_if<std::string>(&again)) {
            say(*why + "; the plant as it was is kept");
            // Nothing has been touched yet, so the old pollers run on without a break.
            continue;
        }
        const Plant& next = std::get<Plant>(again);
        // plant.listen keeps the address in use, so the notice comes again at each reload while
        // the file differs.
        if (next.listen != plant.listen) say("listen = " + next.listen + " takes effect at the next start");
        exposer->RemoveCollectable(polling->registry());
        // The old pollers must end before the new ones are built, since both may use the same
        // ports. The new Polling has a new registry, so its metrics start afresh.
        polling.reset();
        plant.lines = next.lines;
        polling = std::make_unique<Polling>(plant, o);
        exposer->RegisterCollectable(polling->registry());
        say("read " + o.file + " again: " + std::to_string(plant.lines.size()) + " lines");
    }
    say(number == SIGTERM ? "SIGTERM: stopping" : "SIGINT: stopping");
    exposer->RemoveCollectable(polling->registry());
    polling.reset();
    return Done;
}

}  // namespace ctl
