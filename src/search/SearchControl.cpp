/*
 * Drives one run of the search engine from a button click and turns its events into monitor text
 * and form selections. Command1_Click builds the engine, subscribes to its four events and then
 * starts it; the handlers run later, on the engine's timer ticks. For a probe that is answered
 * they come in the order start, received, ended, all done. The handlers read the port and rate
 * back from oAC_, so they depend on the engine still existing, and oAC_AllOK is where it goes.
 */
#include "search/SearchControl.h"

#include <charconv>

#include "platform/Texts.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"
#include "serial/PortNumbering.h"

namespace {

// The monitor lines of a search.
namespace Line {
std::string probe(std::int32_t port, std::int32_t rate) {
    return texts::Arg(texts::Tr("SearchControl", "COM-%1, 波特率 = %2"),
                      {std::to_string(port), std::to_string(rate)});
}
std::string started(std::int32_t port, std::int32_t rate) {
    return texts::Tr("SearchControl", "开始检测: ") + probe(port, rate);
}
// A false isOK covers both a wait that ran out and a port that did not open, so both get the same
// words.
std::string ended(std::int32_t port, std::int32_t rate, bool isOK) {
    return texts::Tr("SearchControl", "完成检测: ") + probe(port, rate) + ", " +
           (isOK ? texts::Tr("SearchControl", "通讯正常") : texts::Tr("SearchControl", "通讯超时"));
}
std::string received(const std::string& hex) {
    return texts::Tr("SearchControl", "收到: ") + "\r\n    " + hex;
}
std::string done() { return texts::Tr("SearchControl", "检测完成!"); }
}  // namespace Line

// A read of the probe's block from station 0; any module answers it whatever its address.
ByteArray buildProbe() {
    return modbus::encode(
        modbus::Read(modbus::AnyStation, registers::SearchProbe.address, registers::SearchProbe.count));
}

// The first entry of a list whose text is `text`, -1 when none is.
int findEntry(const FormView& form, const std::string& list, const std::string& text) {
    for (int i = 0; i < form.listCount(list); ++i)
        if (form.listItem(list, i) == text) return i;
    return -1;
}

// The first entry of a list whose text starts with the number `value`, -1 when none does.
int findNumber(const FormView& form, const std::string& list, std::int32_t value) {
    for (int i = 0; i < form.listCount(list); ++i) {
        const std::string item = form.listItem(list, i);
        std::int64_t number = 0;
        // Parsing stops at the first character that is no digit, and the whole leading number is
        // compared: "9600 bps" matches 9600, while "19200" does not. Text that starts with a space
        // or a letter gives an error and is skipped.
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        if (error == std::errc() && number == value) return i;
    }
    return -1;
}
}  // namespace

SearchControl::SearchControl(cComm& oComm, WindowTimer& Timer1, EventLoop& loop, RequestSink& requests,
                             FormView& form, MonitorSink AppendMonitor)
    : oComm_(oComm),
      Timer1_(Timer1),
      loop_(loop),
      requests_(requests),
      form_(form),
      AppendMonitor_(std::move(AppendMonitor)) {}

void SearchControl::Command1_Click() {
    for (const char* box : {"CH1", "just1", "fhGPRSaddr"}) form_.setText(box, " ");
    form_.setListIndex("bt", 0);
    const ByteArray probe = buildProbe();
    // Stays disabled until oAC_AllOK, so a click cannot replace an engine that is still searching.
    form_.setEnabled("Command1", false);
    requests_.setPendingCmd(kinds::Searching);

    oAC_ = std::make_unique<cAutoComm>(loop_);
    started_ = oAC_->StartDetect.subscribe(
        [this](std::int32_t port, std::int32_t rate) { oAC_StartDetect(port, rate); });
    ended_ = oAC_->EndDetect.subscribe(
        [this](std::int32_t port, std::int32_t rate, bool isOK) { oAC_EndDetect(port, rate, isOK); });
    received_ = oAC_->RecvData.subscribe(
        [this](ByteArray& outData, bool& isContinue) { oAC_RecvData(outData, isContinue); });
    finished_ = oAC_->AllOK.subscribe([this] { oAC_AllOK(); });

    // InitComm must come first: without a timer StartAutoDetect returns at once, and the button
    // would stay disabled.
    oAC_->InitComm(oComm_, Timer1_, probe);
    oAC_->StartAutoDetect();
}

void SearchControl::oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate) {
    AppendMonitor_(Line::started(CurCommPort, CurBaudrate));
}

void SearchControl::oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK) {
    AppendMonitor_(Line::ended(CurCommPort, CurBaudrate, isOK));
}

void SearchControl::oAC_RecvData(ByteArray& outData, bool& isContinue) {
    AppendMonitor_(Line::received(oAC_->GetHEXString(outData)));
    // False ends the search at the first answer: the engine raises EndDetect and then AllOK. True
    // would send it on to the next probe.
    isContinue = false;
    // The port and rate are read here because the engine still stands on the probe that was
    // answered; after AllOK it is gone.
    SelectFoundPort();
    SelectFoundRate();
}

void SearchControl::oAC_AllOK() {
    AppendMonitor_(Line::done());
    // This destroys the engine from inside its own event, so nothing below may use oAC_.
    oAC_.reset();
    form_.setEnabled("Command1", true);
}

void SearchControl::SelectFoundPort() {
    const int entry = findEntry(form_, "ComboPort", PortNumbering::NameOf(oAC_->ComPort()));
    // A port that is not in the list leaves the selection as it was.
    if (entry >= 0) form_.setListIndex("ComboPort", entry);
}

void SearchControl::SelectFoundRate() {
    const int entry = findNumber(form_, "Combt", oAC_->Baudrate());
    if (entry >= 0) form_.setListIndex("Combt", entry);
}
