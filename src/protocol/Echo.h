// Adapters that hand back what the master sends (a 2-wire RS-485 adapter or board whose receiver is
// always on): the first bytes after a request are its echo, then comes the reply. Auto takes an echo
// once the bytes after a request equal it, and from then on expects one; On expects one from the start;
// Off takes every byte as the reply's. Without an echo, Auto passes every byte on as it came.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/ByteArray.h"

namespace modbus {

enum class EchoMode { Auto, On, Off };

// "auto", "on", "off"; nothing for anything else.
std::optional<EchoMode> ParseEchoMode(std::string_view text);
const char* EchoModeName(EchoMode mode);

class EchoFilter {
  public:
    enum class Seen {
        Waiting,  // what came may still be the echo: more is needed, or the end of the bytes
        None,     // no echo: every byte is the reply's
        Echo,     // the first bytes, as many as were sent, are the echo
        Differs,  // the echo differs from what was sent: another sender on the bus, a collision
    };

    explicit EchoFilter(EchoMode mode = EchoMode::Auto) : mode_(mode) {}

    // What the bytes received since `sent` went out hold; `ended` when no more of them will come. A copy
    // of the request with nothing after it is the reply, unless an echo is expected: a single write's
    // reply is its request.
    Seen look(const ByteArray& sent, const ByteArray& received, bool ended) const;
    // Takes note of what a look found; true the first time an echo is seen, to be said once.
    bool note(Seen seen);
    // A checked reply came with no echo before it: the line does not echo, Auto looks for none.
    void replyWithoutEcho();
    bool expectsEcho() const { return mode_ == EchoMode::On || known_ == Known::Echoes; }
    EchoMode mode() const { return mode_; }

  private:
    enum class Known { Unknown, Echoes, Silent };
    EchoMode mode_;
    Known known_ = Known::Unknown;
};

}  // namespace modbus
