#include "FarEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "protocol/Modbus.h"

FarEnd::FarEnd(Answer answer) : FarEnd(std::move(answer), Habits{}) {}

FarEnd::FarEnd(Answer answer, Habits habits) : answer_(std::move(answer)), habits_(habits) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("FarEnd: no pseudo-terminal");
    device_ = ::ptsname(master_);
    thread_ = std::thread([this] { serve(); });
}

FarEnd::~FarEnd() {
    stop_ = true;
    thread_.join();
    ::close(master_);
}

void FarEnd::serve() {
    ByteArray request;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
        std::uint8_t bytes[256];
        const ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n <= 0) continue;
        request.insert(request.end(), bytes, bytes + n);
        // Requests of functions 3 and 6 are eight bytes; 16 carries its byte count at 6.
        const std::size_t length = request.size() > 6 && request[1] == 0x10 ? 9u + request[6] : 8u;
        if (request.size() < length) continue;
        ++requests_;
        const ByteArray frame(request.begin(), request.begin() + static_cast<long>(length));
        request.clear();
        if (habits_.echo && !put(frame)) return;
        const ByteArray reply = answer_(frame);
        if (reply.empty()) continue;
        if (!put(reply)) return;
        if (habits_.repeatAfter && !putRepeat(reply)) return;
    }
}

// The repeat goes out `repeatAfter` after the reply, or at once when a request comes sooner (a master that
// did not wait for the line's silence meets it). When this thread wakes too late, after a request that
// came in time, the repeat would have been on the line before that request: it is left out rather than
// put after it.
bool FarEnd::putRepeat(const ByteArray& reply) const {
    const auto due = std::chrono::steady_clock::now() + *habits_.repeatAfter;
    pollfd p{master_, POLLIN, 0};
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(*habits_.repeatAfter).count();
    const bool requestCame = ::poll(&p, 1, static_cast<int>(waitMs)) > 0 && (p.revents & POLLIN);
    if (requestCame && std::chrono::steady_clock::now() >= due) return true;
    return put(reply);
}

bool FarEnd::put(const ByteArray& bytes) const { return ::write(master_, bytes.data(), bytes.size()) >= 0; }
