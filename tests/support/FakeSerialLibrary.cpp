/*
 * Plays a serial library from the sets, maps and queues a test fills in. Each sio_ call is logged
 * in calls first, so failed ones show up there too. Failures go through fail, which keeps a reason
 * per port for lastError to report later.
 */
#include "support/FakeSerialLibrary.h"

#include <algorithm>

std::vector<FakeSerialLibrary::Call> FakeSerialLibrary::callsNamed(const std::string& name) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const Call& c) { return c.name == name; });
    return out;
}

int FakeSerialLibrary::fail(int port, PortError why, int result) {
    errors_[port] = why;
    return result;
}

// An entry in fails holds for every port and is not used up, so later calls fail the same way
// while it stays.
int FakeSerialLibrary::result(int port, const std::string& name) {
    auto it = fails.find(name);
    if (it == fails.end()) return 0;
    const auto reason = failReasons.find(name);
    return fail(port, reason == failReasons.end() ? PortError::Other : reason->second, it->second);
}

// Reading the error does not clear it; a successful sio_open does, while other successful calls
// leave it.
PortError FakeSerialLibrary::lastError(int port) {
    const auto it = errors_.find(port);
    return it == errors_.end() ? PortError::None : it->second;
}

int FakeSerialLibrary::sio_open(int port) {
    calls.push_back({"sio_open", {port}});
    // Tested before openable, so a second open without a close reports InUse whatever openable
    // says.
    if (open.count(port)) return fail(port, PortError::InUse, -1);
    if (!openable.count(port)) {
        const auto why = openErrors.find(port);
        return fail(port, why == openErrors.end() ? PortError::NoDevice : why->second, -1);
    }
    open.insert(port);
    errors_.erase(port);
    return 0;
}

int FakeSerialLibrary::sio_close(int port) {
    calls.push_back({"sio_close", {port}});
    open.erase(port);
    return 0;
}

int FakeSerialLibrary::sio_ioctl(int port, int baudCode, int mode) {
    calls.push_back({"sio_ioctl", {port, baudCode, mode}});
    return result(port, "sio_ioctl");
}

int FakeSerialLibrary::sio_flowctrl(int port, int mode) {
    calls.push_back({"sio_flowctrl", {port, mode}});
    return result(port, "sio_flowctrl");
}

int FakeSerialLibrary::sio_DTR(int port, int mode) {
    calls.push_back({"sio_DTR", {port, mode}});
    return result(port, "sio_DTR");
}

int FakeSerialLibrary::sio_RTS(int port, int mode) {
    calls.push_back({"sio_RTS", {port, mode}});
    return result(port, "sio_RTS");
}

long FakeSerialLibrary::sio_getbaud(int port) {
    calls.push_back({"sio_getbaud", {port}});
    return baud;
}

int FakeSerialLibrary::sio_read(int port, std::uint8_t* buf, int len) {
    calls.push_back({"sio_read", {port, len}});
    // Precedes the open check, so a closed port can fail here too. A negative readError wins over
    // -5.
    if (readError < 0 || gone.count(port)) return fail(port, PortError::Gone, readError < 0 ? readError : -5);
    if (!open.count(port) || incoming.empty()) return 0;
    ByteArray& front = incoming.front();
    // A read never crosses into the next chunk: with chunks of 10 and 3 bytes and len 8,
    // successive reads return 8, 2 and 3.
    const int n = std::min<int>(len, static_cast<int>(front.size()));
    std::copy_n(front.begin(), n, buf);
    front.erase(front.begin(), front.begin() + n);
    if (front.empty()) incoming.pop_front();
    return n;
}

int FakeSerialLibrary::sio_write(int port, const std::uint8_t* buf, int len) {
    calls.push_back({"sio_write", {port, len}});
    if (gone.count(port)) return fail(port, PortError::Gone, -5);
    // A non-zero result returns before written grows, so refused data is seen only in calls.
    if (const int failed = result(port, "sio_write")) return failed;
    written.emplace_back(buf, buf + len);
    return len;
}

int FakeSerialLibrary::sio_SetWriteTimeouts(int port, std::uint32_t totalTimeoutMs) {
    calls.push_back({"sio_SetWriteTimeouts", {port, static_cast<long>(totalTimeoutMs)}});
    writeTimeout = totalTimeoutMs;
    timeoutsSet.push_back(totalTimeoutMs);
    return 0;
}

int FakeSerialLibrary::sio_GetWriteTimeouts(int port, std::uint32_t& totalTimeoutMs) {
    calls.push_back({"sio_GetWriteTimeouts", {port}});
    totalTimeoutMs = writeTimeout;
    return 0;
}
