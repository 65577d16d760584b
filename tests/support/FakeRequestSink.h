// A RequestSink that records every command text with the kind pending when it was sent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "link/RequestSink.h"

class FakeRequestSink final : public RequestSink {
  public:
    struct Sent {
        std::int32_t kind;
        std::string text;
        bool operator==(const Sent&) const = default;
    };

    std::int32_t PendingCmd() const override { return pending; }
    void setPendingCmd(std::int32_t kind) override { pending = kind; }
    void SendCommand(const std::string& commandText) override { sent.push_back({pending, commandText}); }

    std::int32_t pending = 0;
    std::vector<Sent> sent;
};
