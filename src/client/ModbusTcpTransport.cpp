#include "client/ModbusTcpTransport.h"

#include <algorithm>
#include <chrono>

#include "client/Mbap.h"

namespace client {
namespace {
using Steady = std::chrono::steady_clock;
constexpr std::size_t LongestAdu = 260;

Milliseconds leftUntil(Steady::time_point deadline) {
    return std::max(Milliseconds(0), std::chrono::duration_cast<Milliseconds>(deadline - Steady::now()));
}
}  // namespace

ModbusTcpTransport::ModbusTcpTransport(NetConnection connection, const LineSettings& line,
                                       Milliseconds latency)
    : connection_(std::move(connection)), line_(line), latency_(latency) {}

bool ModbusTcpTransport::setLine(const LineSettings& line) {
    line_ = line;
    return true;
}

Answer ModbusTcpTransport::transact(const modbus::Request& request, Milliseconds wait) {
    if (const auto problem = connection_.ready()) return connection_.lost(problem->text);
    connection_->discardInput();
    const ByteArray frame = EncodeMbap(request, ++transaction_);
    if (trace_) trace_(true, frame);
    if (auto sent = connection_->send(frame, SendWait); auto* problem = std::get_if<NetProblem>(&sent))
        return connection_.lost(problem->text);
    // On the line behind: the request's RTU frame, then the reply, which the gateway sends on only once it
    // has come whole.
    const auto characters =
        static_cast<double>(modbus::encode(request).size() + modbus::ReplyLengthAskedFor(request));
    auto reply = receive(OnTheLine(line_, characters) + wait + latency_, transaction_);
    if (auto* problem = std::get_if<NetProblem>(&reply)) return connection_.lost(problem->text);
    const ByteArray& adu = std::get<ByteArray>(reply);
    if (trace_ && !adu.empty()) trace_(false, adu);
    return AnswerOfMbap(request, adu);
}

// The ADU of this transaction; a late one of an earlier request is passed over.
std::variant<ByteArray, NetProblem> ModbusTcpTransport::receive(Milliseconds wait,
                                                                std::uint16_t transaction) {
    const auto deadline = Steady::now() + wait;
    ByteArray adu;
    for (;;) {
        const auto length = MbapLength(adu);
        // A length beyond any ADU's is not waited for: the reply is judged as it is.
        if (length && (adu.size() >= *length || *length > LongestAdu)) {
            if (MbapTransaction(adu) == transaction || *length > LongestAdu) return adu;
            adu.clear();
            continue;
        }
        auto bytes = connection_->receiveUpTo(length ? *length - adu.size() : MbapHeader - 1 - adu.size(),
                                              leftUntil(deadline));
        if (std::holds_alternative<NetProblem>(bytes)) return bytes;
        const ByteArray& got = std::get<ByteArray>(bytes);
        if (got.empty()) return adu.size() >= MbapHeader ? adu : ByteArray{};
        adu.insert(adu.end(), got.begin(), got.end());
    }
}

}  // namespace client
