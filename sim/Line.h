// The serial line as the module sees it: a pseudo-terminal it opens itself, or a serial device.
#pragma once
#include <chrono>
#include <string>

#include "Bytes.h"
#include "CommSettings.h"

namespace sim {

class Line {
  public:
    // A new pseudo-terminal set to `initial`, with `link` (if not empty) a symbolic link to its device.
    static Line pty(const CommSettings& initial, const std::string& link);
    // A serial device, set to `initial`.
    static Line device(const std::string& path, const CommSettings& initial);
    ~Line();
    Line(Line&& other) noexcept;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    Line& operator=(Line&&) = delete;

    // The device a client opens.
    const std::string& path() const { return path_; }
    // The descriptor to poll for input.
    int fd() const { return fd_; }
    // On a pseudo-terminal, a descriptor to poll that becomes readable when a client opens or closes
    // the device; -1 on a serial device.
    int clientsFd() const { return clients_; }
    struct Clients {
        bool closed = false;  // since the last look, a close left the device with no client
        bool anyOpen = true;  // a client has it open now
        std::size_t dropped = 0;
    };
    // What the clients did since the last look. After a close that left no client, what was left
    // unread (a reply that no one waits for) is dropped, so that the next client does not read it as
    // its own. Another process that opens and closes the device meanwhile (a probe, a second program)
    // leaves the client that uses it its replies.
    Clients clients();

    // The line settings of the module that sets the line changed: a device follows them; a
    // pseudo-terminal has only the client's settings, which the module cannot change.
    void follow(const CommSettings& settings);
    // Empty when a request sent at the client's current settings reaches a module at `module`;
    // otherwise why it does not. Only a pseudo-terminal shows the client's settings, and only its
    // speed and stop bits: a Linux pseudo-terminal takes no parity. A device is at the settings it
    // follows, and a module at others does not understand what comes in.
    std::string mismatch(const CommSettings& module) const;

    // Appends what has arrived; false at end of line (the device went away).
    bool read(Bytes& into);
    enum class Sent { All, ClientClosed, Stuck };
    // Sends `bytes`. On a pseudo-terminal, which carries bytes at no speed at all, one every
    // `characterTime` when that is not zero; a serial device paces them itself. ClientClosed when a
    // client closed the device before all were read (what was not read is dropped, the rest not sent);
    // Stuck when the line would not take them within a second. "A client closed" is a close that left
    // the device with no client, as in clients().
    Sent write(const Bytes& bytes, std::chrono::nanoseconds characterTime);

  private:
    Line(int fd, int client, std::string path, std::string link);
    void watchClients();

    int fd_;      // the module's end
    int client_;  // a pseudo-terminal's client end, held open so the line stays up between clients; or -1
    int clients_ = -1;     // inotify on a pseudo-terminal's device, for its clients' opens and closes; or -1
    int openCount_ = 0;    // clients that have the device open
    CommSettings device_;  // a device's line settings
    std::string path_;
    std::string link_;
};

}  // namespace sim
