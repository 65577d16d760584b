// "保存模块配置": reads the module at the window's station and line settings and saves its profile to a
// file. "应用模块配置": shows a profile file and, read from the module, what it changes there (current →
// new); asks before it changes the module's station or line settings, applies it with the
// re-addressing that never loses the module, shows the report, and makes the window follow the module
// to where it answers now.
#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "commission/Apply.h"
#include "commission/Profile.h"
#include "tools/ToolDialog.h"

class QLabel;
class QPlainTextEdit;

namespace tools {

class ProfileView;

// How the dialogs ask the user for a file or a yes; tests put their own answers in place of Qt's.
struct ToolPrompts {
    std::function<QString(QWidget* parent)> fileToOpen;  // empty: given up
    std::function<QString(QWidget* parent, const QString& suggested)> fileToSave;
    std::function<bool(QWidget* parent, const QString& question)> confirm;
    // Qt's file dialogs and a question box.
    static ToolPrompts Standard();
};

class SaveProfileDialog final : public ToolDialog {
    Q_OBJECT
  public:
    SaveProfileDialog(ToolLine& line, QWidget* parent = nullptr,
                      ToolPrompts prompts = ToolPrompts::Standard());

  protected:
    void updateControls() override;

  private:
    void read();
    void showRead(const client::Result<client::ModuleState>& read, std::chrono::system_clock::time_point at);
    void save();

    ToolPrompts prompts_;
    QLabel* module_;
    ProfileView* view_;
    QPushButton* read_;
    QPushButton* save_;
    std::optional<commission::Profile> profile_;
};

class ApplyProfileDialog final : public ToolDialog {
    Q_OBJECT
  public:
    ApplyProfileDialog(ToolLine& line, QWidget* parent = nullptr,
                       ToolPrompts prompts = ToolPrompts::Standard());

    // Reads and shows the profile in `path`; a refused file says where and why, and cannot be applied.
    void load(const QString& path);

  protected:
    void updateControls() override;

  private:
    // The module as read after a file was shown: what it holds and where it answers.
    struct ModuleNow {
        client::ModuleState state;
        commission::Address at;
    };
    // What the profile changes of where the module answers: from the module as read (settings it
    // holds for its next power-up included), else from the window's settings; empty if nothing.
    QStringList lineChanges() const;
    void readModule();
    void showChanges();
    void apply();
    void showReport(const commission::ApplyReport& report);

    ToolPrompts prompts_;
    QLabel* file_;
    ProfileView* view_;
    QLabel* changes_;
    QPlainTextEdit* report_;
    QPushButton* open_;
    QPushButton* apply_;
    std::optional<commission::Profile> profile_;
    std::optional<ModuleNow> module_;
    std::optional<commission::ApplyReport> done_;
};

}  // namespace tools
