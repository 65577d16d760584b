#include "client/NetTransport.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "client/Mbap.h"

namespace client {
namespace {
using Steady = std::chrono::steady_clock;
constexpr std::size_t LongestAdu = 260;

Milliseconds leftUntil(Steady::time_point deadline) {
    return std::max(Milliseconds(0), std::chrono::duration_cast<Milliseconds>(deadline - Steady::now()));
}

// The characters a reply to the request takes on the serial line behind a gateway, which sends it on
// only once it has come whole.
double replyCharacters(const modbus::Request& request) {
    return request.function == modbus::Function::ReadHoldingRegisters ? 5.0 + 2.0 * request.count : 8.0;
}
}  // namespace

std::variant<std::unique_ptr<NetTransport>, NetProblem> NetTransport::open(const NetAddress& address,
                                                                           const LineSettings& line,
                                                                           Milliseconds latency) {
    auto connection = TcpConnection::connect(address.host, address.port, ConnectWait);
    if (auto* problem = std::get_if<NetProblem>(&connection)) return *problem;
    return std::unique_ptr<NetTransport>(
        new NetTransport(address, line, latency, std::move(std::get<TcpConnection>(connection))));
}

NetTransport::NetTransport(const NetAddress& address, const LineSettings& line, Milliseconds latency,
                           TcpConnection connection)
    : address_(address), line_(line), latency_(latency), connection_(std::move(connection)) {}

bool NetTransport::setLine(const LineSettings& line) {
    line_ = line;
    return true;
}

LinkLost NetTransport::lost(const NetProblem& problem) {
    connection_.reset();
    return LinkLost{Describe(address_) + ": " + problem.text};
}

Answer NetTransport::transact(const modbus::Request& request, Milliseconds wait) {
    if (!connection_) {
        auto connection = TcpConnection::connect(address_.host, address_.port, ConnectWait);
        if (auto* problem = std::get_if<NetProblem>(&connection)) return lost(*problem);
        connection_ = std::move(std::get<TcpConnection>(connection));
    }
    connection_->discardInput();
    const bool rtu = address_.framing == Framing::RtuOverTcp;
    const ByteArray rtuFrame = modbus::encode(request);
    const ByteArray frame = rtu ? rtuFrame : EncodeMbap(request, ++transaction_);
    if (rtu) std::this_thread::sleep_until(lineQuietSince_ + InterFrameSilence(line_));
    if (trace_) trace_(true, frame);
    if (auto sent = connection_->send(frame); auto* problem = std::get_if<NetProblem>(&sent))
        return lost(*problem);
    const auto requestCharacters = static_cast<double>(rtuFrame.size());
    auto reply =
        rtu ? receiveRtu(OnTheLine(line_, requestCharacters) + wait + latency_)
            : receiveMbap(OnTheLine(line_, requestCharacters + replyCharacters(request)) + wait + latency_,
                          transaction_);
    lineQuietSince_ = Steady::now();
    if (auto* problem = std::get_if<NetProblem>(&reply)) return lost(*problem);
    const ByteArray& bytes = std::get<ByteArray>(reply);
    if (trace_ && !bytes.empty()) trace_(false, bytes);
    return rtu ? AnswerOf(request, bytes) : AnswerOfMbap(request, bytes);
}

// As on a serial line: the reply ends when its length has come, or at a silence between its bytes.
std::variant<ByteArray, NetProblem> NetTransport::receiveRtu(Milliseconds firstByteWait) {
    ByteArray reply;
    const Milliseconds gap = InterFrameSilence(line_) + latency_;
    auto deadline = Steady::now() + firstByteWait;
    for (;;) {
        const auto length = modbus::ReplyLength(reply);
        if (length && reply.size() >= *length) return reply;
        auto bytes = connection_->receiveUpTo(length ? *length - reply.size() : 1, leftUntil(deadline));
        if (std::holds_alternative<NetProblem>(bytes)) return bytes;
        const ByteArray& got = std::get<ByteArray>(bytes);
        if (got.empty()) return reply;
        reply.insert(reply.end(), got.begin(), got.end());
        deadline = Steady::now() + gap;
    }
}

// The ADU of this transaction; a late one of an earlier request is passed over.
std::variant<ByteArray, NetProblem> NetTransport::receiveMbap(Milliseconds wait, std::uint16_t transaction) {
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
