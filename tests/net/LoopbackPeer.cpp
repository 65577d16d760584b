/*
 * Supplies the far ends that network tests connect to, all on the loopback address. LoopbackPeer
 * serves its connections one after another on a background thread, handing each descriptor to the
 * test's script and closing it afterwards. PeerProcess starts another program and keeps the first
 * line it prints, while FullListener holds a queue that stays full. The listening sockets ask for
 * port 0, so the system picks a free one and boundPort reads it back.
 */
#include "LoopbackPeer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {
std::uint16_t boundPort(int fd) {
    sockaddr_in self{};
    socklen_t size = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size);
    return ntohs(self.sin_port);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int listenOnLoopback(int backlog = 4) {
    // Close-on-exec keeps the socket out of programs started by the tests; a copy inherited there
    // would hold the port open after the close here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    return fd;
}
}  // namespace

LoopbackPeer::LoopbackPeer(std::function<void(int)> script) : listener_(listenOnLoopback()) {
    port_ = boundPort(listener_);
    // Started last, once listener_ and port_ are set, since the thread uses the listener at once.
    thread_ = std::thread([this, script = std::move(script)] {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at stop_ again; a plain accept could block for
            // good and the destructor's join with it.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            ++connections_;
            script(fd);
            ::close(fd);
        }
    });
}

LoopbackPeer::~LoopbackPeer() {
    // The listener is closed only after the join, as the thread polls it until then. A script
    // still running is waited for.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

ByteArray LoopbackPeer::receive(int fd) {
    pollfd p{fd, POLLIN, 0};
    // Silence for 5 seconds, a closed connection and a read error all give an empty array.
    if (::poll(&p, 1, 5000) <= 0) return {};
    ByteArray bytes(512);
    const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// MSG_NOSIGNAL turns a write to a vanished client into an error return; SIGPIPE would end the test
// program.
void LoopbackPeer::send(int fd, const ByteArray& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Closing with a zero linger sends RST instead of FIN.
void LoopbackPeer::reset(int fd) {
    // This only sets the option. The RST goes out when the thread closes the descriptor after the
    // script.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

std::uint16_t ClosedPort() {
    const int fd = listenOnLoopback();
    const std::uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

PeerProcess::PeerProcess(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv needs writable strings, and its pointers lead into this copy, which must stay unchanged
    // until the spawn.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }
    pid_ = pid;
    // The limit of 15 seconds applies to each byte. A child that exits early ends the loop by end
    // of file, because the parent's write end is already closed.
    for (char c;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 15000) <= 0 || ::read(out[0], &c, 1) != 1 || c == '\n') break;
        firstLine_ += c;
    }
    ::close(out[0]);
}

// The wait after the kill collects the child, which would otherwise remain as a zombie.
PeerProcess::~PeerProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

// A backlog of 0 holds one connection: the filler takes that place.
FullListener::FullListener() : listener_(listenOnLoopback(0)), port_(boundPort(listener_)) {
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port_);
    // The connect succeeds without an accept, since the system completes the handshake into the
    // queue.
    if (::connect(filler_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot fill the listener's queue");
}

FullListener::~FullListener() {
    ::close(filler_);
    ::close(listener_);
}
