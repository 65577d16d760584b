// The main window as the user sees it: the form (frmMain) under the menu bar of the window's tools. The
// form keeps its client area and every control its place, as a classic form's menu lies outside its
// client area: the window is as much taller as the menu bar. Closing the window closes the form, and a
// form that closes takes the window with it.
#pragma once
#include <QMainWindow>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "app/QtTranslation.h"
#include "platform/Event.h"

class QMenu;
class frmMain;
class WindowTools;

class AppWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the form (its Load runs here) and the menus.
    explicit AppWindow(AppContext& context);
    ~AppWindow() override;

    frmMain& form() { return *form_; }
    // The tools' windows and the line they share; null before the first tool is opened and once the
    // form has closed.
    WindowTools* tools() { return tools_.get(); }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildMenus();
    void buildLanguageMenu(QMenu* help);
    void chooseLanguage(Language language);
    void enableTools();
    WindowTools& openTools();

    AppContext& context_;
    frmMain* form_;  // the central widget, owned by this window
    std::vector<QAction*> lineActions_;
    std::unique_ptr<WindowTools> tools_;
    Connection unloading_, unloaded_;
};
