#include "app/AppWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>

#include "app/WindowTools.h"
#include "app/frmMain.h"

namespace {
// The menus: one row per entry, in order. The entries that work on the form's line wait while the
// automatic search has the port.
struct MenuEntry {
    const char* menu;
    const char* text;
    void (WindowTools::*open)();
    bool onTheLine;
};
const MenuEntry Entries[] = {
    {"工具", "连续读取与趋势…", &WindowTools::openTrend, true},
    {"工具", "总线扫描…", &WindowTools::openScan, true},
    {"工具", "保存模块配置…", &WindowTools::openSaveProfile, true},
    {"工具", "应用模块配置…", &WindowTools::openApplyProfile, true},
    {"工具", "标定助手…", &WindowTools::openCalibration, true},
    {"帮助", "使用说明", &WindowTools::openHelp, false},
    {"帮助", "关于", &WindowTools::openAbout, false},
};
}  // namespace

AppWindow::AppWindow(AppContext& context)
    : QMainWindow(nullptr, frmMain::WindowFlags()), context_(context), form_(new frmMain(context)) {
    // The window as the user knows it carries the form's name; the form inside keeps it too, as the parent
    // of its controls.
    setObjectName("frmMain");
    setWindowTitle(form_->windowTitle());
    setWindowIcon(form_->windowIcon());
    const QPoint centred = form_->pos();  // where the form placed itself on the screen
    setCentralWidget(form_);  // the form's own size is fixed: the window takes it and the menu bar's height
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    buildMenus();
    unloading_ = form_->Unloading.subscribe([this] { tools_.reset(); });
    unloaded_ = form_->Unloaded.subscribe([this] { hide(); });
    move(centred - QPoint(0, menuBar()->sizeHint().height()));
}

AppWindow::~AppWindow() { tools_.reset(); }

void AppWindow::buildMenus() {
    QMenu* menu = nullptr;
    for (const MenuEntry& entry : Entries) {
        if (!menu || menu->title() != entry.menu) {
            menu = menuBar()->addMenu(entry.menu);
            connect(menu, &QMenu::aboutToShow, this, &AppWindow::enableTools);
        }
        QAction* action = menu->addAction(entry.text);
        connect(action, &QAction::triggered, this, [this, open = entry.open] { (openTools().*open)(); });
        if (entry.onTheLine) lineActions_.push_back(action);
    }
}

void AppWindow::enableTools() {
    for (QAction* action : lineActions_) action->setEnabled(!form_->Searching());
}

WindowTools& AppWindow::openTools() {
    if (!tools_) tools_ = std::make_unique<WindowTools>(*form_, context_, this);
    return *tools_;
}

void AppWindow::closeEvent(QCloseEvent* e) {
    form_->close();
    QMainWindow::closeEvent(e);
}
