/*
 * Drives the tool's window by control name against a simulated module. The constructor starts the
 * simulator, maps its device to a port and shows the window; `openPort` then sets up the line.
 * Requests are judged by comparing the number of reply lines in the monitor before and after a
 * click, while Qt's event loop keeps running.
 */
#include "ToolOnSim.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include "link/CommandLink.h"
#include "platform/QtForm.h"

namespace {
PortMap::Named withSim(PortMap::Named named, int simPort, const std::string& device) {
    named[simPort] = QString::fromStdString(device);
    return named;
}

// Matches don't overlap: "aa" counts twice in "aaaa". `part` must not be empty, or the search
// never advances.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}
}  // namespace

// `real` is built from the device of `sim`, so `sim` must stay declared before it in the class.
ToolOnSim::ToolOnSim(std::vector<std::string> simArguments, int simPort, const PortMap::Named& otherPorts)
    : sim(std::move(simArguments)), real(withSim(otherPorts, simPort, sim.device())) {
    shell = std::make_unique<AppWindow>(context);
    window = &shell->form();
    shell->show();
}

ToolOnSim::~ToolOnSim() {
    shell->close();
    shell.reset();
}

void ToolOnSim::reopenWindow() {
    shell->close();
    shell = std::make_unique<AppWindow>(context);
    // The assignment above destroyed the old form, so the pointer must be taken again.
    window = &shell->form();
    shell->show();
}

void ToolOnSim::click(const std::string& button) { form::control<QAbstractButton>(window, button)->click(); }

void ToolOnSim::forget(const std::string& name) {
    if (auto* list = qobject_cast<QComboBox*>(form::control<QWidget>(window, name)))
        list->setCurrentIndex(-1);
    else
        view().setText(name, "x");
}

void ToolOnSim::select(const std::string& list, const std::string& text) {
    for (int i = 0; i < view().listCount(list); ++i)
        if (view().listItem(list, i) == text) return view().setListIndex(list, i);
    ADD_FAILURE() << list << " has no entry " << text;
}

void ToolOnSim::openPort(const std::string& port, const std::string& rate) {
    select("ComboPort", port);
    select("Combt", rate);
    select("StopBit", "1");
    select("Parity", "None");
    click("cmdOpenPort");
    ASSERT_TRUE(window->oComm().PortOpen()) << port << " did not open";
}

bool ToolOnSim::press(const std::string& button) {
    // Taken before the click, so that a reply logged during it counts too.
    const int before = replies();
    click(button);
    return QTest::qWaitFor([&] { return replies() > before; }, ReplyTimeoutMs);
}

bool ToolOnSim::pressUnanswered(const std::string& button) {
    const int before = replies();
    // Keeps requests logged earlier from passing for this one.
    const std::size_t from = sim.log().size();
    click(button);
    // The request reaches the module at once; a reply would be logged by the tool within half a second.
    const bool seen =
        QTest::qWaitFor([&] { return sim.waitForLog("rx ", SimProcess::Duration(0), from); }, ReplyTimeoutMs);
    QTest::qWait(1000);
    // Also false when the request never reached the module, so a dead line doesn't pass for a
    // silent module.
    return seen && replies() == before;
}

// Counted by the monitor's word for a reply ("接收: "), in the language of the run.
int ToolOnSim::replies() const { return count(window->MonitorText(), ReceivedLine({})); }
