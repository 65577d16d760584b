// The main window: title, port panel, traffic monitor and the module panels. It owns the port object
// oComm for its whole life (created at load, released when the window is closed), and with it the
// command path, the module commands and the search control, which all work on that port object.
#pragma once
#include <QIcon>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/AppContext.h"
#include "app/MonitorBox.h"
#include "client/Line.h"
#include "link/CommandLink.h"
#include "link/LinkHost.h"
#include "link/SharedLine.h"
#include "module/PanelLogic.h"
#include "module/QtPanelBinding.h"
#include "platform/Event.h"
#include "platform/QtForm.h"
#include "protocol/LineSettings.h"
#include "protocol/Modbus.h"
#include "search/SearchControl.h"
#include "serial/cComm.h"

class frmMain final : public QWidget, public LinkHost {
    Q_OBJECT
  public:
    // Builds the window and runs its Load: port scan, remembered settings, perhaps a message box.
    explicit frmMain(AppContext& context);
    ~frmMain() override;

    static QIcon Icon();
    // A window with a title, a system menu and a close button only: no minimise, no maximise.
    static Qt::WindowFlags WindowFlags();

    // The controls by name, including the module panels.
    FormView& view() { return view_; }
    // The port object; it exists from load until the window is closed.
    cComm& oComm() { return *oComm_; }
    // The reply timer: disabled, 300 ms at start.
    WindowTimer& Timer1() { return *Timer1_; }

    bool AllowMonitor() const override { return AllowMonitor_; }
    // Adds text and CR LF at the end of the monitor and brings the end into view.
    void AppendMonitor(const std::string& text) override;
    std::string LineLabel() const override;
    void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) override;

    // The pending request kind and the command path; valid from load until the window is closed.
    CommandLink& link() { return *link_; }
    // The module commands, with the last decoded value Nums.
    PanelLogic& commands() { return *commands_; }
    const SearchControl& search() const { return *search_; }
    // The monitor's text, lines ending with CR LF.
    std::string MonitorText() const;

    // Port list and "打开" usable while the port is closed, "关闭" while it is open.
    void SetButtonState();

    // --- for the window's tools ---
    // The port as the panels share it with the tools; valid from load until the window is closed.
    SharedLine& line() { return *line_; }
    bool Searching() const { return search_ && search_->oAC(); }
    // Why no tool can use the line: the port is not open by "打开", or a search runs.
    std::optional<std::string> ToolsUnavailable() const;
    // The rate, parity and stop bits chosen in the port panel.
    client::LineSettings PanelLine() const;
    // The open port by name ("COM3") and the device behind it ("" when none is known).
    std::string PortName() const;
    std::string DeviceName() const;
    // Shows a reply to `request` in the panels' boxes, as the panel read of the same registers does.
    void ShowOnPanels(const modbus::Request& request, const ByteArray& reply);
    // Sets the open port to the line, leaving the port panel as it is; false (and nothing changed) when
    // the port does not take it (1.5 stop bits, which the PC's port does not offer, included).
    bool SetPortLine(const modbus::LineSettings& line);
    // Selects the line in the port panel once the open port has taken it; false (and nothing changed)
    // when the list has no such rate or the port does not take it.
    bool UseLine(const modbus::LineSettings& line);

    // Raised when the window begins to close, before the port object and the line go.
    Event<> Unloading;
    // Raised when the window has been closed and the port object released.
    Event<> Unloaded;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Load();
    void Unload();
    void ListPorts();
    void SayPortSettings();
    // [Config] Echo and RS485 for the port; a value that cannot be used is said.
    void UsePortOptions();
    // "COM3 (/dev/ttyUSB0)": the port and the device behind it.
    std::string PortLabel(std::int32_t port) const;
    // The device behind port n; "" when none is known or it is the port's own name.
    std::string DeviceOf(std::int32_t port) const;
    std::string OpenFailure(std::int32_t result) const;
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void Command1_Click();
    void SetLineSettingsEnabled(bool enabled);

    AppContext& context_;
    QtFormView view_;
    std::unique_ptr<WindowTimer> timerPCComm_;
    std::unique_ptr<WindowTimer> Timer1_;
    std::unique_ptr<WindowTimer> replyWait_;
    std::unique_ptr<cComm> oComm_;
    // Built on oComm_ at load and released before it at unload, in reverse order.
    std::unique_ptr<CommandLink> link_;
    std::unique_ptr<SharedLine> line_;
    std::unique_ptr<PanelLogic> commands_;
    std::unique_ptr<QtPanelBinding> panels_;
    std::unique_ptr<SearchControl> search_;
    // txtMonitor's appends; destroyed before the window's controls.
    std::unique_ptr<MonitorBox> monitor_;
    bool AllowMonitor_ = false;
    bool unloaded_ = false;
    // True while the port is open by "打开": a lost and returning device is said in the monitor.
    bool userOpened_ = false;
    Connection lost_, back_;
};
