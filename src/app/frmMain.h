// The main window: title, port panel, traffic monitor and the module panels. It owns the port object
// oComm for its whole life: created at load, released when the window is closed (unloaded).
#pragma once
#include <QIcon>
#include <QWidget>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "platform/Event.h"
#include "platform/QtForm.h"
#include "serial/cComm.h"

class frmMain final : public QWidget {
    Q_OBJECT
  public:
    // Builds the window and runs its Load: port scan, remembered settings, perhaps a message box.
    explicit frmMain(AppContext& context);
    ~frmMain() override;

    static QIcon Icon();

    // The controls by name, including the module panels.
    FormView& view() { return view_; }
    // The port object; it exists from load until the window is closed.
    cComm& oComm() { return *oComm_; }
    // The reply timer: disabled, 300 ms at start.
    WindowTimer& Timer1() { return *Timer1_; }

    bool AllowMonitor() const { return AllowMonitor_; }
    // Adds text and CR LF at the end of the monitor and brings the end into view.
    void AppendMonitor(const std::string& text);
    // The monitor's text, lines ending with CR LF.
    std::string MonitorText() const;

    // Port list and "打开" usable while the port is closed, "关闭" while it is open.
    void SetButtonState();

    // Raised when the window has been closed and the port object released.
    Event<> Unloaded;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Load();
    void Unload();
    void ListPorts();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void SetLineSettingsEnabled(bool enabled);

    AppContext& context_;
    QtFormView view_;
    std::unique_ptr<WindowTimer> timerPCComm_;
    std::unique_ptr<WindowTimer> Timer1_;
    std::unique_ptr<cComm> oComm_;
    bool AllowMonitor_ = false;
    bool unloaded_ = false;
};
