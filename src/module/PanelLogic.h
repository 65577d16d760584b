// The module panels' logic: every button of the panels sends its request (or refills its boxes), the
// baud-rate list keeps away from "43000", and each reply is shown in the controls of its kind.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "link/RequestSink.h"
#include "module/ModuleRequests.h"
#include "module/ReplyDecoding.h"
#include "platform/ByteArray.h"
#include "platform/Form.h"
#include "platform/Messenger.h"

class PanelLogic {
  public:
    // form holds the controls of ModuleControls() by name.
    PanelLogic(FormView& form, RequestSink& link, Messenger& messenger);
    PanelLogic(const PanelLogic&) = delete;
    PanelLogic& operator=(const PanelLogic&) = delete;

    // The click of a panel button; false when the button is none of the panels'.
    bool press(const std::string& button);
    // A change, click or loss of focus of a list; the baud-rate list turns "43000" into "9600".
    void listChanged(const std::string& list);
    // Shows a checked reply in the controls of its kind; skips each step whose bytes are missing (the
    // check bytes are no data) or whose code has no entry, and the whole of an exception reply.
    void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf);

    // The signed value decoded last, of whatever kind.
    float Nums = 0;

  private:
    void read(const ReadRequest& request);
    // Text boxes become " ", lists lose their selection.
    void blank(const std::vector<std::string>& names);
    void write(const RegisterWrite& request);
    void write(const BlockWrite& request);
    void write(const CodeWrite& request);
    void refill(const RefillButton& button);
    void decode(const DecodeStep& step, const ByteArray& RecvBuf);
    void select(const std::string& list, int code);

    // The value bytes of a box's entry, or nothing after the user was told why it cannot be sent.
    std::optional<std::string> valueBytes(Encoding encoding, const std::string& box);
    // The prefix of the target station, or nothing after the user was told what Slaveaddr accepts.
    std::optional<std::string> stationPrefix();
    void send(std::int32_t kind, const std::string& prefix, const std::string& rest);
    void tell(const std::string& text);
    // Tells the user why nothing is sent.
    std::nullopt_t refuse(const std::string& text);

    FormView& form_;
    RequestSink& link_;
    Messenger& messenger_;
    std::map<std::string, std::function<void()>> buttons_;
};
