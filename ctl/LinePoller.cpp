/*
 * Polls one line in a thread that the constructor starts and the destructor joins. Each pass of
 * run opens the transport if there is none, lets round ask the stations in turn, and waits for the
 * next start time. The transport belongs to run alone, and the result of round decides whether it
 * is kept. stop_ carries the destructor's request to the thread under mutex_.
 */
#include "LinePoller.h"

#include "client/ModuleClient.h"
#include "client/Watch.h"

namespace ctl {
namespace {
using Steady = std::chrono::steady_clock;

double unixSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
double secondsOf(Steady::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

LinePoller::LinePoller(const PlantLine& line, Opener open, PlantMetrics& metrics, Say say)
    : line_(line), open_(std::move(open)), say_(std::move(say)), metrics_(metrics, line.name) {
    for (const std::uint8_t station : line_.stations)
        stations_.push_back(std::make_unique<StationMetrics>(metrics, line_.name, station));
    // Starting as answering means that a station silent at the first poll is reported, while one
    // that answers is not.
    answered_.assign(line_.stations.size(), true);
    metrics_.intervalSeconds.Set(secondsOf(line_.interval));
    // The thread comes last, since run uses stations_ and answered_ without a lock and they must
    // be filled by then.
    thread_ = std::thread([this] { run(); });
}

LinePoller::~LinePoller() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

bool LinePoller::pauseUntil(Steady::time_point until) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before any waiting, so a stop set earlier is not missed, and a time
    // already past returns at once.
    return !stopped_.wait_until(lock, until, [this] { return stop_; });
}

void LinePoller::run() {
    std::unique_ptr<client::Transport> transport;
    std::string lastProblem;
    for (auto roundAt = Steady::now(); pauseUntil(roundAt);) {
        const auto start = Steady::now();
        if (!transport) {
            auto opened = open_();
            if (auto* why = std::get_if<std::string>(&opened)) {
                // The same reason is said once, not every interval; a successful open clears it,
                // so a later failure is said again.
                if (*why != lastProblem)
                    say_("line " + line_.name + ": " + *why + "; trying again every interval");
                lastProblem = *why;
                for (auto& station : stations_) station->down();
            } else {
                transport = std::move(std::get<0>(opened));
                metrics_.opens.Increment();
                lastProblem.clear();
                say_("line " + line_.name + ": " + line_.port + " open");
            }
        }
        metrics_.open.Set(transport ? 1 : 0);
        // Dropping the transport here makes the next pass call open_ again.
        if (transport && !round(*transport)) {
            transport.reset();
            metrics_.open.Set(0);
        }
        const auto took = Steady::now() - start;
        metrics_.rounds.Increment();
        metrics_.roundSeconds.Set(secondsOf(took));
        if (took > line_.interval) metrics_.overruns.Increment();
        // A round that took longer than the interval is followed at once, without catching up.
        roundAt = std::max(roundAt + line_.interval, Steady::now());
    }
}

bool LinePoller::round(client::Transport& transport) {
    bool any = false;
    for (std::size_t i = 0; i < line_.stations.size(); ++i) {
        {
            const std::lock_guard lock(mutex_);
            // True here does not mean that a station answered: it keeps run from treating the stop
            // as a dead line, and the next pauseUntil ends the loop.
            if (stop_) return true;
        }
        client::ModuleClient module(transport, line_.stations[i], line_.timeout);
        const auto result = client::TakeReading(module);
        const auto* failure = std::get_if<client::Failure>(&result);
        if (failure)
            stations_[i]->failed(*failure);
        else
            stations_[i]->read(std::get<client::Reading>(result), unixSeconds());
        any = any || !failure;
        if (answered_[i] != !failure)
            say_("line " + line_.name + ": station " + std::to_string(line_.stations[i]) +
                 (failure ? " down: " + failure->text : " answers again"));
        answered_[i] = !failure;
    }
    return any;
}

}  // namespace ctl
