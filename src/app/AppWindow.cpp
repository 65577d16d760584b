#include "app/AppWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>

#include "app/QtTranslation.h"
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
    {QT_TRANSLATE_NOOP("AppWindow", "工具"), QT_TRANSLATE_NOOP("AppWindow", "连续读取与趋势…"),
     &WindowTools::openTrend, true},
    {QT_TRANSLATE_NOOP("AppWindow", "工具"), QT_TRANSLATE_NOOP("AppWindow", "总线扫描…"),
     &WindowTools::openScan, true},
    {QT_TRANSLATE_NOOP("AppWindow", "工具"), QT_TRANSLATE_NOOP("AppWindow", "保存模块配置…"),
     &WindowTools::openSaveProfile, true},
    {QT_TRANSLATE_NOOP("AppWindow", "工具"), QT_TRANSLATE_NOOP("AppWindow", "应用模块配置…"),
     &WindowTools::openApplyProfile, true},
    {QT_TRANSLATE_NOOP("AppWindow", "工具"), QT_TRANSLATE_NOOP("AppWindow", "标定助手…"),
     &WindowTools::openCalibration, true},
    {QT_TRANSLATE_NOOP("AppWindow", "帮助"), QT_TRANSLATE_NOOP("AppWindow", "使用说明"),
     &WindowTools::openHelp, false},
    {QT_TRANSLATE_NOOP("AppWindow", "帮助"), QT_TRANSLATE_NOOP("AppWindow", "关于"), &WindowTools::openAbout,
     false},
};

// The languages a user can choose, each named in its own words, in every language of the window.
const std::pair<Language, const char*> Languages[] = {{Language::Chinese, "中文"},
                                                      {Language::English, "English"}};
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
        if (!menu || menu->title() != tr(entry.menu)) {
            menu = menuBar()->addMenu(tr(entry.menu));
            connect(menu, &QMenu::aboutToShow, this, &AppWindow::enableTools);
        }
        QAction* action = menu->addAction(tr(entry.text));
        connect(action, &QAction::triggered, this, [this, open = entry.open] { (openTools().*open)(); });
        if (entry.onTheLine) lineActions_.push_back(action);
    }
    buildLanguageMenu(menu);
}

// 帮助 → 语言 / Language: the language is remembered and taken at the next start, when the windows
// are built anew in it. Its name carries both languages, so that a user who reads only one finds it.
void AppWindow::buildLanguageMenu(QMenu* help) {
    QMenu* languages = help->addMenu(tr("语言 / Language"));
    languages->setObjectName("languageMenu");
    auto* group = new QActionGroup(languages);
    for (const auto& [language, name] : Languages) {
        QAction* action = languages->addAction(QString::fromUtf8(name));
        action->setCheckable(true);
        action->setChecked(language == context_.language);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, language = language] { chooseLanguage(language); });
    }
}

// Said only when the next start will differ from this run.
void AppWindow::chooseLanguage(Language language) {
    StoreLanguage(context_.settings, language);
    if (language != context_.language)
        context_.messenger.show(
            {tr("界面语言将在下次启动时改变。\nThe language changes at the next start.").toStdString(), "",
             MessageIcon::Information});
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
