// What the tool dialogs share: the window's line, a task on it with a cancel button, a status line, and
// a row of buttons at the bottom. A dialog sends nothing while the line is unavailable (the port closed,
// the automatic search running) and says why; its controls are disabled while its task runs; closing it
// then cancels the task and closes once the task has returned, so the window never waits on it.
#pragma once
#include <QDialog>
#include <functional>

#include "tools/ToolLine.h"
#include "tools/ToolTask.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tools {

// The wait for each reply to a dialog's request.
inline constexpr client::Milliseconds ReplyWait{500};

// Parities and stop bits as the tools name them, in the order of their codes; the parities translated
// where shown (ToolDialog::tr).
inline constexpr const char* ParityTexts[] = {QT_TRANSLATE_NOOP("tools::ToolDialog", "无校验"),
                                              QT_TRANSLATE_NOOP("tools::ToolDialog", "奇校验"),
                                              QT_TRANSLATE_NOOP("tools::ToolDialog", "偶校验")};
// The parities in the object names of their controls: "parityNone".
inline constexpr const char* ParityKeys[] = {"None", "Odd", "Even"};
inline constexpr const char* StopBitsTexts[] = {"1", "1.5", "2"};

class ToolDialog : public QDialog {
    Q_OBJECT
  public:
    bool busy() const { return task_.running(); }
    // Cancels a running task first; the dialog closes once the task has returned.
    void reject() override;

  protected:
    ToolDialog(ToolLine& line, const QString& title, QWidget* parent);

    ToolLine& line() { return line_; }
    const ToolLine& line() const { return line_; }
    // Where a dialog puts its own widgets, above the status line.
    QVBoxLayout* body() { return body_; }
    // A button in the bottom row, left of "取消" and "关闭".
    QPushButton* addButton(const QString& text, const char* objectName);
    void say(const QString& text);
    QString said() const;

    // Whether the line can be used now; says why not.
    bool lineAvailable();
    // Runs `work` unless the line is unavailable or a task runs; `done` runs on the window's thread
    // once the work has returned, after everything it posted.
    bool run(ToolTask::Work work, std::function<void(bool cancelled)> done);

    // Enables each control for the dialog's state; called whenever a task starts or ends.
    virtual void updateControls() = 0;

    void showEvent(QShowEvent* event) override;

  private:
    void taskFinished(bool cancelled);

    ToolLine& line_;
    QVBoxLayout* body_;
    QLabel* status_;
    QHBoxLayout* buttons_;
    QPushButton* cancel_;
    std::function<void(bool)> done_;
    bool closeWhenDone_ = false;
    ToolTask task_;  // last: it ends first, while the widgets its posts reach are still there
};

}  // namespace tools
