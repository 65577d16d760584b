// The window's tools on the form's shared line: the trend's poller and the dialogs' line, and each tool's
// window, made when opened and let go when it closes, so that a closed tool holds no memory. This is the
// one owner of each tool's window: the windows have no Qt parent, and stay in front of the main window.
#pragma once
#include <QObject>
#include <QWidget>
#include <memory>

#include "app/AppContext.h"
#include "tools/TrendPoller.h"
#include "tools/WindowLine.h"

class frmMain;
namespace tools {
class AboutBox;
class ApplyProfileDialog;
class CalibrationDialog;
class HelpWindow;
class SaveProfileDialog;
class ScanDialog;
class TrendWindow;
}  // namespace tools

class WindowTools {
  public:
    // The tools' windows stay in front of `owner`, the main window.
    WindowTools(frmMain& form, AppContext& context, QWidget* owner);
    // Lets every worker still waiting for the line go first, then the windows (their workers end), then
    // the poller and the line.
    ~WindowTools();
    WindowTools(const WindowTools&) = delete;
    WindowTools& operator=(const WindowTools&) = delete;

    void openTrend();
    void openScan();
    void openSaveProfile();
    void openApplyProfile();
    void openCalibration();
    void openHelp();
    void openAbout();

    // The window of a tool while it is open; null before and after.
    tools::TrendWindow* trendWindow() const { return trend_.get(); }
    tools::ScanDialog* scanDialog() const { return scan_.get(); }
    tools::ApplyProfileDialog* applyProfileDialog() const { return applyProfile_.get(); }

  private:
    tools::WindowLine::Window lineWindow();
    tools::TrendPoller::Window pollerWindow();
    commission::Address address() const;
    // Makes the form talk to the module at `at`.
    void use(const commission::Address& at);
    void forgetModule();
    // Makes the tool's window unless it is open, then shows it and brings it to the front.
    template <class W, class... Args>
    void show(std::unique_ptr<W>& window, Args&&... args);

    frmMain& form_;
    QWidget* owner_;
    QObject windowsClosed_;  // receives the windows' closing; what is still due goes with the tools
    tools::WindowLine line_;
    tools::TrendPoller poller_;
    std::unique_ptr<tools::TrendWindow> trend_;
    std::unique_ptr<tools::ScanDialog> scan_;
    std::unique_ptr<tools::SaveProfileDialog> saveProfile_;
    std::unique_ptr<tools::ApplyProfileDialog> applyProfile_;
    std::unique_ptr<tools::CalibrationDialog> calibration_;
    std::unique_ptr<tools::HelpWindow> help_;
    std::unique_ptr<tools::AboutBox> about_;
};
