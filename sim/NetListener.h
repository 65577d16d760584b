// The bus behind a serial server or a Modbus TCP gateway: a TCP socket listening at the address given,
// with any number of clients at once. RTU over TCP takes a client's bytes as a serial line would (a
// frame ends at a silence); Modbus TCP takes each MBAP request whole and answers it with the same
// transaction and unit id.
#pragma once
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Sensors.h"

namespace sim {

enum class NetFraming { RtuOverTcp, ModbusTcp };

// A request one client sent.
struct NetRequest {
    int client = -1;                // the connection it came on
    Bytes bytes{};                  // RTU over TCP: the burst (up to one more than the longest frame)
    std::size_t size = 0;           // all the bytes of the burst
    std::uint16_t transaction = 0;  // Modbus TCP: the header's transaction and unit id, and the PDU
    std::uint8_t unit = 0;
    Bytes pdu{};
};

class NetListener {
  public:
    // Listens at "HOST:PORT" (port 0: a free one); throws std::runtime_error when it cannot.
    NetListener(NetFraming framing, const std::string& hostPort);
    ~NetListener();
    NetListener(const NetListener&) = delete;
    NetListener& operator=(const NetListener&) = delete;

    NetFraming framing() const { return framing_; }
    // "tcp://127.0.0.1:5020", "modbus-tcp://127.0.0.1:5502", with the port it listens on.
    const std::string& address() const { return address_; }

    // The descriptors to poll: the listening socket, then each client's.
    void addTo(std::vector<pollfd>& fds) const;
    // After a poll of those from `first` on: new clients taken, bytes read, clients gone dropped with
    // whatever they had sent. Each change as a line for the log.
    std::vector<std::string> service(const std::vector<pollfd>& fds, std::size_t first, TimePoint now);
    // When the earliest burst still open ends, if any is.
    std::optional<TimePoint> nextFrameEnd(std::chrono::nanoseconds gap) const;
    // The requests complete at `now`: bursts silent for `gap`, whole MBAP requests.
    std::vector<NetRequest> requests(TimePoint now, std::chrono::nanoseconds gap);
    // Sends `bytes` to the client; over RTU, after the time they take on the line behind (`onTheLine`).
    // False when the client has gone.
    bool send(int client, const Bytes& bytes, std::chrono::nanoseconds onTheLine);

  private:
    struct Client {
        int fd = -1;
        std::string peer{};
        Bytes bytes{};
        std::size_t size = 0;
        TimePoint last{};
    };
    void accept(std::vector<std::string>& log);
    bool read(Client& client, TimePoint now);
    void takeMbap(Client& client, std::vector<NetRequest>& into);

    NetFraming framing_;
    int listener_ = -1;
    std::string address_;
    std::list<Client> clients_;
};

}  // namespace sim
