// Runs tmx810ctl for an end-to-end test: its output goes to files that the test reads while it runs or
// after it has ended. Its settings store is the test's own (XDG_CONFIG_HOME), so that the user's port
// names never reach a test.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct CtlResult {
    int code;  // the exit code, or 128 + signal
    std::string out;
    std::string err;
};

class CtlProcess {
  public:
    using Duration = std::chrono::milliseconds;

    // tmx810ctl with `arguments`, or another program (a shell) that finds tmx810ctl in $CTL.
    explicit CtlProcess(const std::vector<std::string>& arguments,
                        const std::string& program = TMX_CTL_BINARY);
    ~CtlProcess();  // kills it when it still runs
    CtlProcess(const CtlProcess&) = delete;
    CtlProcess& operator=(const CtlProcess&) = delete;

    // The settings directory every run uses; a test writes tmx810-config/tmx810-config.conf in it.
    static std::string configHome();

    std::string out() const;
    std::string err() const;
    // Waits until its standard output holds `lines` lines; false after `timeout`.
    bool waitForLines(std::size_t lines, Duration timeout = Duration(15000)) const;
    void signal(int number);
    // Waits for the end; a test failure, and a kill, when it runs longer than `timeout`.
    CtlResult wait(Duration timeout = Duration(30000));

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outPath_, errPath_;
};

// Runs tmx810ctl to its end.
CtlResult RunCtl(const std::vector<std::string>& arguments);
// Runs a bash script to its end, tmx810ctl being "$CTL": for redirections, pipes and ignored signals.
CtlResult RunShell(const std::string& script);

// `args` followed by `more`.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more);
// How many requests the virtual module's log shows it took.
int requestsIn(const std::string& simLog);
