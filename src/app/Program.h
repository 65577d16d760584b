// The program: its start (Main), its two windows and its end. Each window is created when first shown
// and kept, hidden, once closed. The program ends (onEnd) when the last of its open windows closes.
#pragma once
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "platform/Event.h"

class frmSplash;
class frmMain;

class Program {
  public:
    Program(AppContext& context, std::function<void()> onEnd);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Sets StartupActive and shows the splash.
    void Main();
    // Loads the main window when first shown (its Load runs before this returns), then shows it.
    void ShowMain();

    // True from Main until the splash shows the main window.
    bool StartupActive = false;

    AppContext& context() { return context_; }
    frmSplash* splash() const { return splash_.get(); }
    frmMain* mainWindow() const { return main_.get(); }

  private:
    void closed();

    AppContext& context_;
    std::function<void()> onEnd_;
    int openWindows_ = 0;
    std::unique_ptr<frmSplash> splash_;
    std::unique_ptr<frmMain> main_;
    Connection splashUnloaded_;
    Connection mainUnloaded_;
};
