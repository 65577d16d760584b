// What the command path needs of the main window: the traffic monitor, the port's name and the reply
// decoder.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ByteArray.h"

class LinkHost {
  public:
    virtual ~LinkHost() = default;
    virtual bool AllowMonitor() const = 0;
    // Adds text and CR LF at the end of the monitor.
    virtual void AppendMonitor(const std::string& text) = 0;
    // The open port and its line settings as the monitor names them: "COM1 9600 8N1".
    virtual std::string LineLabel() const = 0;
    // Shows the values of a checked reply for the pending kind; does nothing for kinds it has no rule for.
    virtual void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) = 0;
};
