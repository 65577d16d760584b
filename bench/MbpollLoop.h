// mbpoll's own polling loop (`-l`) against a device: reads holding registers 0x0028 to 0x002F of station 1
// at 9600 bit/s 8N1 again and again, as a user runs it in a terminal. Each read is timed from the line
// mbpoll prints before it sends the request ("-- Polling slave 1...") to the line of its last value
// ("[47]: ..."); its CPU time per read is the growth of the process's run time (/proc/PID/schedstat, in
// nanoseconds) from one read's last line to the next: one whole turn of the loop, its wait included.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

struct LoopReads {
    std::vector<double> wallMs;  // per read: request line to last value printed
    std::vector<double> cpuMs;   // per turn of the loop
};

class MbpollLoop {
  public:
    MbpollLoop(const std::string& device, int periodMs) {
        // Its standard output is a terminal of our own, so it is line-buffered as in a user's terminal.
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0)
            throw std::runtime_error("no pseudo-terminal for mbpoll's output");
        const std::string screen = ::ptsname(terminal_);
        std::vector<std::string> args = {
            "mbpoll", "-m", "rtu", "-a", "1",  "-b", "9600", "-P", "none", "-s",
            "1",      "-t", "4",   "-0", "-r", "40", "-c",   "8",  "-l",   std::to_string(periodMs),
            device};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, screen.c_str(), O_WRONLY | O_NOCTTY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = ::posix_spawnp(&pid_, "mbpoll", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("mbpoll cannot be started");
    }
    ~MbpollLoop() {
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(terminal_);
    }
    MbpollLoop(const MbpollLoop&) = delete;
    MbpollLoop& operator=(const MbpollLoop&) = delete;

    // `reads` reads after `warm` that are not counted.
    LoopReads run(int warm, int reads) {
        LoopReads out;
        Clock::time_point polling{};
        double lastCpu = -1;
        for (int done = 0; done < warm + reads;) {
            const std::string line = nextLine();
            const auto at = Clock::now();
            if (line.rfind("-- Polling", 0) == 0) polling = at;
            if (line.rfind("[47]:", 0) != 0) continue;
            const double cpu = runTimeMs();
            if (done++ >= warm) {
                out.wallMs.push_back(std::chrono::duration<double, std::milli>(at - polling).count());
                out.cpuMs.push_back(cpu - lastCpu);
            }
            lastCpu = cpu;
        }
        return out;
    }

  private:
    using Clock = std::chrono::steady_clock;

    // The next line mbpoll printed; throws when it prints nothing for 5 s.
    std::string nextLine() {
        for (;;) {
            const auto end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.find("failed") != std::string::npos || line.find("rror") != std::string::npos)
                    throw std::runtime_error("mbpoll: " + line);
                return line;
            }
            pollfd p{terminal_, POLLIN, 0};
            char chunk[1024];
            const ssize_t n = ::poll(&p, 1, 5000) > 0 ? ::read(terminal_, chunk, sizeof chunk) : -1;
            if (n <= 0) throw std::runtime_error("mbpoll printed nothing for 5 s:\n" + pending_);
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Its run time so far in milliseconds: the first field of schedstat, in nanoseconds.
    double runTimeMs() const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/schedstat");
        double ns = -1;
        if (!(file >> ns))
            throw std::runtime_error("no /proc/PID/schedstat: mbpoll's run time cannot be read");
        return ns / 1e6;
    }

    int terminal_ = -1;
    pid_t pid_ = -1;
    std::string pending_;
};
