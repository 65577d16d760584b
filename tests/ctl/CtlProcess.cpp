/*
 * Starts a program as a child process with its output sent to two files of its own, and reads
 * those files back for the test. The constructor spawns the child, the test may watch or signal it
 * while it runs, and wait() collects its exit status together with both texts. The status stays
 * empty until wait() has reaped the child, and that tells the destructor whether there is still a
 * process to kill. RunCtl and RunShell do all of this in one call.
 */
#include "CtlProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {
std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Follows the shell's convention: a child killed by SIGKILL, signal 9, gives 137.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }
}  // namespace

std::string CtlProcess::configHome() {
    const std::string dir = std::string(TMX_CTL_TEST_DIR) + "/config";
    std::filesystem::create_directories(dir);
    return dir;
}

CtlProcess::CtlProcess(const std::vector<std::string>& arguments, const std::string& program) {
    // With the process id, this counter keeps file names apart, both within one test program and
    // between several running at once.
    static std::atomic<int> runs{0};
    const std::string stem =
        std::string(TMX_CTL_TEST_DIR) + "/run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    outPath_ = stem + ".out";
    errPath_ = stem + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input meets the end at once instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> env{"XDG_CONFIG_HOME=" + configHome(), std::string("CTL=") + TMX_CTL_BINARY};
    // The user's own XDG_CONFIG_HOME is left out, so the variable is not there twice with two
    // values.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    // These point into the strings of env, which must not change before the spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Reports failure through its return value, not errno, and does not search PATH, so the
    // program must be given as a path.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
}

CtlProcess::~CtlProcess() {
    // Once reaped, the process id may belong to another process and must not be signalled.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(outPath_);
    std::filesystem::remove(errPath_);
}

std::string CtlProcess::out() const { return slurp(outPath_); }
std::string CtlProcess::err() const { return slurp(errPath_); }

// Counts line ends, so a line still being written does not count. A child that ends early is not
// noticed: the wait then lasts until the timeout.
bool CtlProcess::waitForLines(std::size_t lines, Duration timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = out();
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return true;
        std::this_thread::sleep_for(Duration(20));
    }
    return false;
}

void CtlProcess::signal(int number) { ::kill(pid_, number); }

CtlResult CtlProcess::wait(Duration timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // A status already collected is kept, so a second call returns at once.
    while (!status_) {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = statusOf(raw);
        } else if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "tmx810ctl still runs after " << timeout.count() << " ms; killed";
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &raw, 0);
            status_ = statusOf(raw);
        } else {
            std::this_thread::sleep_for(Duration(10));
        }
    }
    // Read only after the child has ended, so both texts are complete.
    return {*status_, out(), err()};
}

CtlResult RunCtl(const std::vector<std::string>& arguments) { return CtlProcess(arguments).wait(); }

CtlResult RunShell(const std::string& script) { return CtlProcess({"-c", script}, "/bin/bash").wait(); }

// Works on its own copy, so the caller's list can be used again.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

int requestsIn(const std::string& simLog) {
    int n = 0;
    for (std::size_t at = simLog.find(" rx "); at != std::string::npos; at = simLog.find(" rx ", at + 1)) ++n;
    return n;
}
