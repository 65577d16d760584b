// A LinkHost that records monitor lines and decoder calls, in the order they happened.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "link/LinkHost.h"

class FakeLinkHost final : public LinkHost {
  public:
    // One decoder call, kept whole; the defaulted comparison lets a test match an entire vector of
    // calls in one assertion.
    struct Decode {
        std::int32_t kind;
        ByteArray RecvBuf;
        bool operator==(const Decode&) const = default;
    };

    bool AllowMonitor() const override { return allowMonitor; }
    void AppendMonitor(const std::string& text) override {
        monitor.push_back(text);
        events.push_back("monitor");
    }
    std::string LineLabel() const override { return "COM1 9600 8N1"; }
    void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) override {
        decoded.push_back({kind, RecvBuf});
        // Both records are made before onDecode runs, so a hook that throws still leaves its call
        // in decoded and events.
        events.push_back("decode");
        if (onDecode) onDecode();
    }

    bool allowMonitor = true;
    std::vector<std::string> monitor;
    std::vector<Decode> decoded;
    // The order across both kinds of call; clearing monitor or decoded leaves it as it is.
    std::vector<std::string> events;
    std::function<void()> onDecode;
};
