// One line of the plant, polled in a thread of its own: its stations in turn, one round every interval,
// each station's reading into its metrics. A port that does not open is tried again every interval; a
// round in which no station answered closes the port, so that a device or connection that went away is
// opened again in the next.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "PlantConfig.h"
#include "PlantMetrics.h"
#include "client/Transport.h"

namespace ctl {

class LinePoller {
  public:
    using Opener = std::function<std::variant<std::unique_ptr<client::Transport>, std::string>()>;
    using Say = std::function<void(const std::string&)>;

    LinePoller(const PlantLine& line, Opener open, PlantMetrics& metrics, Say say);
    // Stops after the request on the line and joins the thread.
    ~LinePoller();
    LinePoller(const LinePoller&) = delete;
    LinePoller& operator=(const LinePoller&) = delete;

  private:
    void run();
    // One round over the stations; whether any answered.
    bool round(client::Transport& transport);
    // Waits until `until`; false when asked to stop.
    bool pauseUntil(std::chrono::steady_clock::time_point until);

    const PlantLine line_;
    const Opener open_;
    const Say say_;
    LineMetrics metrics_;
    std::vector<std::unique_ptr<StationMetrics>> stations_;
    std::vector<bool> answered_;  // each station's state at its last poll, to say each change once
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace ctl
