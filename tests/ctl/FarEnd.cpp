#include "FarEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
        if (habits_.repeatAfter) {
            std::this_thread::sleep_for(*habits_.repeatAfter);
            if (!put(reply)) return;
        }
    }
}

bool FarEnd::put(const ByteArray& bytes) const { return ::write(master_, bytes.data(), bytes.size()) >= 0; }
