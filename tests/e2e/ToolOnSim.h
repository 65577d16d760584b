// The tool's main window, its menus included, on its real serial library, clock, timers and event loop,
// talking to the virtual module tmx810-sim on a pseudo-terminal. Only the ports the test names exist for the
// tool; message boxes are recorded and answered at once; the settings store is the test program's own,
// emptied at start.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/AppWindow.h"
#include "app/frmMain.h"
#include "serial/PortMap.h"
#include "support/RealContext.h"
#include "support/RecordingMessenger.h"
#include "support/SimProcess.h"

class ToolOnSim : public ::testing::Test {
  protected:
    // Generous bounds: a reply takes well under a second, a whole search a few seconds.
    static constexpr int ReplyTimeoutMs = 5000;

    // Starts the module with `simArguments`; the tool's port `simPort` is its device, `otherPorts` name
    // further ports.
    explicit ToolOnSim(std::vector<std::string> simArguments, int simPort = 1,
                       const PortMap::Named& otherPorts = {});
    ~ToolOnSim() override;

    FormView& view() { return window->view(); }
    // Closes the window and makes it anew on the same settings, as the next run of the program.
    void reopenWindow();
    void click(const std::string& button);
    // Puts a control into a state that no reply gives it: a list loses its selection, a box shows "x".
    void forget(const std::string& name);
    // Selects the entry of `list` that shows `text`; fails the test when there is none.
    void select(const std::string& list, const std::string& text);

    // Selects the port, "9600", one stop bit and no parity in the port panel and presses "打开".
    void openPort(const std::string& port = "COM1", const std::string& rate = "9600");
    // Clicks `button` and waits until the tool has logged one more reply; false when none came.
    [[nodiscard]] bool press(const std::string& button);
    // Clicks `button`, waits until the module has logged the request and then a while longer; false when
    // the tool logged a reply meanwhile.
    [[nodiscard]] bool pressUnanswered(const std::string& button);
    // The number of replies that the tool has logged in its monitor.
    int replies() const;

    SimProcess sim;
    RealContext real;
    RecordingMessenger& messenger = real.messenger;
    AppContext context = real.context();
    std::unique_ptr<AppWindow> shell;
    frmMain* window;  // the shell's form
};
