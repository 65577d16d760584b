// The program: its start (Main), its two windows and its end. The splash is released once it has
// closed (its window and picture are needed no more); the main window is created when first shown and
// kept, hidden, once closed. The program ends (onEnd) when the last of its open windows closes.
#pragma once
#include <QPointer>
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "platform/Event.h"

class frmSplash;
class frmMain;
class AppWindow;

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
    // Null once the closed splash has been released (at the next turn of the event loop).
    frmSplash* splash() const;
    // The main window's form (the window around it holds the menus).
    frmMain* mainWindow() const;

  private:
    void closed();
    void splashClosed();

    AppContext& context_;
    std::function<void()> onEnd_;
    int openWindows_ = 0;
    QPointer<frmSplash> splash_;  // owned until it closes, then deleted later
    std::unique_ptr<AppWindow> main_;
    Connection splashUnloaded_;
    Connection mainUnloaded_;
};
