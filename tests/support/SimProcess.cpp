/*
 * Starts the program with its standard streams on a socket pair and two pipes, and takes the first
 * line it prints as the device. A thread, started before that line is awaited, drains standard
 * error into the log under the mutex and wakes whoever waits for text in it. Commands go out on
 * the socket; the named ones then wait for the log to confirm them. Stopping ends the process
 * first and joins the thread after, because the thread reads until standard error closes.
 */
#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// Leaves -1 behind, so a second call does nothing and cannot close a number the system has given
// out again.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads one line from `fd` within `timeout`; nullopt at end of file or when the time is up.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds timeout) {
    // One deadline covers the whole line: each byte polls only for the time that is left, so a
    // slow trickle cannot stretch the wait.
    const auto deadline = Clock::now() + timeout;
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 0) return std::nullopt;
        if (n < 0) continue;
        if (c == '\n') return line;
        line += c;
    }
}
}  // namespace

std::string SimProcess::binary() { return TMX_SIM_BINARY; }

SimProcess::SimProcess(std::vector<std::string> arguments) {
    quiet_ = std::find(arguments.begin(), arguments.end(), "--quiet") != arguments.end();
    int input[2], output[2], errors[2];
    // Close-on-exec keeps the parent's ends out of the child. If it inherited input[0], it would
    // hold its own input open and closeInput would never give it an end of file.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error("SimProcess: cannot make pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies that dup2 makes do not carry the close-on-exec flag, so 0, 1 and 2 stay open in
    // the new program.
    posix_spawn_file_actions_adddup2(&actions, input[1], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    const std::string program = binary();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[1]);
    ::close(output[1]);
    ::close(errors[1]);
    input_ = input[0];
    output_ = output[0];
    errors_ = errors[0];
    // No destructor runs for a constructor that throws, so the descriptors are closed here.
    if (spawned != 0) {
        pid_ = -1;
        closeFd(input_);
        closeFd(output_);
        closeFd(errors_);
        throw std::runtime_error("SimProcess: cannot start " + program);
    }
    // Runs before the wait for the device: a child that logs a lot would otherwise block on a full
    // pipe and never print its line.
    logReader_ = std::thread(&SimProcess::readLog, this);
    const auto device = readLine(output_, std::chrono::seconds(10));
    if (!device || device->empty()) {
        // Joins the reader, since destroying a joinable std::thread ends the whole program; the
        // join also completes the log quoted in the exception.
        stop();
        throw std::runtime_error("SimProcess: " + program + " printed no device; its log:\n" + log());
    }
    device_ = *device;
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::readLog() {
    char chunk[4096];
    for (ssize_t n; (n = ::read(errors_, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Mirrored, so that a failing test shows what the module saw.
        std::fwrite(chunk, 1, static_cast<std::size_t>(n), stderr);
        std::lock_guard lock(mutex_);
        log_.append(chunk, static_cast<std::size_t>(n));
        logGrew_.notify_all();
    }
}

std::string SimProcess::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool SimProcess::waitForLog(const std::string& text, Duration timeout, std::size_t from) const {
    std::unique_lock lock(mutex_);
    return logGrew_.wait_for(
        lock, timeout, [&] { return from <= log_.size() && log_.find(text, from) != std::string::npos; });
}

void SimProcess::command(const std::string& line) {
    const std::string text = line + "\n";
    if (input_ < 0 ||
        ::send(input_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("SimProcess: cannot send the command '" + line + "'");
}

void SimProcess::commandAndWait(const std::string& line, const std::string& logged) {
    // Taken before the command goes out, so that an older "channel 3 failed" in the log cannot
    // pass for the answer to a second "fail 3".
    const std::size_t from = log().size();
    command(line);
    if (!quiet_ && !waitForLog(logged, Duration(5000), from))
        throw std::runtime_error("SimProcess: no '" + logged + "' after the command '" + line + "'");
}

void SimProcess::fail(int channel) {
    commandAndWait("fail " + std::to_string(channel), "channel " + std::to_string(channel) + " failed");
}

void SimProcess::mend(int channel) {
    commandAndWait("mend " + std::to_string(channel), "channel " + std::to_string(channel) + " mended");
}

void SimProcess::powerCycle() { commandAndWait("power-cycle", "power-up:"); }

void SimProcess::closeInput() { closeFd(input_); }

// Polls every 10 ms without blocking, and tries at least once even with a timeout of 0. A child
// killed by SIGTERM (15) gives 143. Once status_ is set the child has been reaped, so waitpid is
// not called for that pid again.
std::optional<int> SimProcess::waitForExit(Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_ && pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (done < 0 && errno != EINTR)
            status_ = -1;
        else if (Clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

// May be called again: with the status known no signal is sent, and the joins and closes already
// done are skipped.
int SimProcess::stop() {
    if (pid_ > 0 && !status_) {
        closeInput();
        ::kill(pid_, SIGTERM);
        if (!waitForExit(Duration(5000))) {
            ::kill(pid_, SIGKILL);
            waitForExit(Duration(5000));
        }
    }
    if (logReader_.joinable()) logReader_.join();
    closeFd(input_);
    closeFd(output_);
    closeFd(errors_);
    return status_.value_or(-1);
}
