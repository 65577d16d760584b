// A far end on 127.0.0.1 for the network transports' tests: listens on a free port and plays a script on
// each connection it takes, in a thread of its own; stops when the object goes away.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ByteArray.h"

class LoopbackPeer {
  public:
    // Runs `script` on each connection, with the connection's descriptor; closes it after.
    explicit LoopbackPeer(std::function<void(int)> script);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return port_; }
    int connections() const { return connections_; }

    // What a script does: the next request's bytes (what one read gives), a reply, a reset.
    static ByteArray receive(int fd);
    static void send(int fd, const ByteArray& bytes);
    static void reset(int fd);

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on now.
std::uint16_t ClosedPort();

// A far end in a process of its own (pymodbus's server): started with its arguments, the first line it
// prints read (its port), killed when the object goes away.
class PeerProcess {
  public:
    explicit PeerProcess(const std::vector<std::string>& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    const std::string& firstLine() const { return firstLine_; }

  private:
    int pid_ = -1;
    std::string firstLine_;
};

// A port on 127.0.0.1 where a connection is never made: its listener's queue is full and never taken
// from, so the system drops new connection requests and a connect times out.
class FullListener {
  public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    std::uint16_t port() const { return port_; }

  private:
    int listener_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};
