#include "app/Program.h"

#include "app/frmMain.h"
#include "app/frmSplash.h"

Program::Program(AppContext& context, std::function<void()> onEnd)
    : context_(context), onEnd_(std::move(onEnd)) {}

Program::~Program() = default;

void Program::Main() {
    StartupActive = true;
    ++openWindows_;
    splash_ = std::make_unique<frmSplash>(*this);
    splashUnloaded_ = splash_->Unloaded.subscribe([this] { closed(); });
    splash_->show();
}

void Program::ShowMain() {
    if (!main_) {
        // Counted as open before its Load, so that closing the splash meanwhile does not end the program.
        ++openWindows_;
        main_ = std::make_unique<frmMain>(context_);
        mainUnloaded_ = main_->Unloaded.subscribe([this] { closed(); });
    }
    main_->show();
}

void Program::closed() {
    if (--openWindows_ == 0 && onEnd_) onEnd_();
}
