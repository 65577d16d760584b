#include "app/Program.h"

#include "app/AppWindow.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"

Program::Program(AppContext& context, std::function<void()> onEnd)
    : context_(context), onEnd_(std::move(onEnd)) {}

Program::~Program() { delete splash_; }

void Program::Main() {
    StartupActive = true;
    ++openWindows_;
    splash_ = new frmSplash(*this);
    splashUnloaded_ = splash_->Unloaded.subscribe([this] { splashClosed(); });
    splash_->show();
}

frmSplash* Program::splash() const { return splash_; }

void Program::ShowMain() {
    if (!main_) {
        // Counted as open before its Load, so that closing the splash meanwhile does not end the program.
        ++openWindows_;
        main_ = std::make_unique<AppWindow>(context_);
        mainUnloaded_ = main_->form().Unloaded.subscribe([this] { closed(); });
    }
    main_->form().show();
    main_->show();
}

frmMain* Program::mainWindow() const { return main_ ? &main_->form() : nullptr; }

// The splash closes from inside its own handlers (a tick, a click), so it is deleted once they are over.
void Program::splashClosed() {
    splashUnloaded_.reset();
    splash_->deleteLater();
    closed();
}

void Program::closed() {
    if (--openWindows_ == 0 && onEnd_) onEnd_();
}
