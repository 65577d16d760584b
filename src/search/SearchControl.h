// The main window's side of the automatic search: Command1 starts a new engine on the window's port
// object and reply timer, each event of the engine becomes a line in the traffic monitor, and an answer
// selects the found port and rate in the port panel. The engine lives from the click to its AllOK.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "link/RequestSink.h"
#include "platform/ByteArray.h"
#include "platform/Event.h"
#include "platform/EventLoop.h"
#include "platform/Form.h"
#include "platform/WindowTimer.h"
#include "search/cAutoComm.h"
#include "serial/cComm.h"

class SearchControl {
  public:
    using MonitorSink = std::function<void(const std::string&)>;

    // All references must outlive this object; AppendMonitor adds a line to the traffic monitor.
    SearchControl(cComm& oComm, WindowTimer& Timer1, EventLoop& loop, RequestSink& requests, FormView& form,
                  MonitorSink AppendMonitor);

    void Command1_Click();

    // The running search's engine; null between searches.
    const cAutoComm* oAC() const { return oAC_.get(); }

  private:
    void oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
    void oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
    void oAC_RecvData(ByteArray& outData, bool& isContinue);
    void oAC_AllOK();
    void SelectFoundPort();
    void SelectFoundRate();

    cComm& oComm_;
    WindowTimer& Timer1_;
    EventLoop& loop_;
    RequestSink& requests_;
    FormView& form_;
    MonitorSink AppendMonitor_;
    std::unique_ptr<cAutoComm> oAC_;
    Connection started_, ended_, received_, finished_;
};
