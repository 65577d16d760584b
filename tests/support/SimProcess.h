// Runs the virtual module tmx810-sim for an end-to-end test: starts it with arguments, reads the device
// it prints, sends it commands, keeps its log, and stops it when the object goes away.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SimProcess {
  public:
    using Duration = std::chrono::milliseconds;

    // Starts tmx810-sim and waits for its device; throws std::runtime_error, with its log, when it
    // prints none within 10 s.
    explicit SimProcess(std::vector<std::string> arguments = {});
    // Stops it (see stop).
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The built tmx810-sim.
    static std::string binary();

    // The device a client opens, e.g. /dev/pts/7.
    const std::string& device() const { return device_; }
    pid_t pid() const { return pid_; }

    // One command line on its standard input, e.g. "fail 3".
    void command(const std::string& line);
    // Sensor 1-8 fails or works again; these and powerCycle return once the module has logged the
    // change, unless it was started with --quiet.
    void fail(int channel);
    void mend(int channel);
    void powerCycle();

    // Everything it has written on standard error so far.
    std::string log() const;
    // Waits until its log holds `text` at or after character `from`.
    bool waitForLog(const std::string& text, Duration timeout = Duration(5000), std::size_t from = 0) const;

    // Ends its standard input, which makes it exit.
    void closeInput();
    // Its exit status once it has exited by itself within `timeout`: the exit code, or 128 + signal.
    std::optional<int> waitForExit(Duration timeout);
    // SIGTERM, then SIGKILL when it has not exited after 5 s; returns the exit status as waitForExit.
    int stop();

  private:
    void commandAndWait(const std::string& line, const std::string& logged);
    void readLog();

    pid_t pid_ = -1;
    std::optional<int> status_;
    int input_ =
        -1;  // its standard input: a socket, so a write after its exit fails instead of raising SIGPIPE
    int output_ = -1;  // its standard output
    int errors_ = -1;  // its standard error, read by logReader_
    bool quiet_ = false;
    std::string device_;
    std::thread logReader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable logGrew_;
    std::string log_;
};
