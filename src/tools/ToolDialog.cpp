/*
 * Ties a dialog's widgets to one ToolTask on the shared line. run() refuses or starts the task,
 * the worker's end comes back through ToolTask::finished to taskFinished(), and that passes the
 * outcome to the callback given to run(). Cancelling, or closing while busy, only asks the worker
 * to stop; whatever must wait for it happens in taskFinished().
 */
#include "tools/ToolDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/ToolLook.h"

namespace tools {

ToolDialog::ToolDialog(ToolLine& line, const QString& title, QWidget* parent)
    : QDialog(parent),
      line_(line),
      body_(new QVBoxLayout),
      status_(new QLabel),
      buttons_(new QHBoxLayout),
      cancel_(new QPushButton(tr("取消"))),
      task_(line) {
    setWindowTitle(title);
    UseToolLook(*this);

    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cancel_->setObjectName("cancel");
    cancel_->setEnabled(false);
    auto* close = new QPushButton(tr("关闭"));
    close->setObjectName("close");
    close->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons_->addStretch();
    buttons_->addWidget(cancel_);
    buttons_->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons_);

    connect(cancel_, &QPushButton::clicked, this, [this] {
        task_.cancel();
        say(tr("正在取消…"));
    });
    connect(close, &QPushButton::clicked, this, &ToolDialog::reject);
    connect(&task_, &ToolTask::finished, this, &ToolDialog::taskFinished);
}

void ToolDialog::reject() {
    if (!busy()) return QDialog::reject();
    closeWhenDone_ = true;
    task_.cancel();
    say(tr("正在取消…"));
}

QPushButton* ToolDialog::addButton(const QString& text, const char* objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // The row ends in stretch, cancel and close, so count() - 3 is the index of the stretch: the
    // first button goes in at 3 - 3 = 0, the second at 4 - 3 = 1, left to right in the order
    // added.
    buttons_->insertWidget(buttons_->count() - 3, button);
    return button;
}

void ToolDialog::say(const QString& text) { status_->setText(text); }
QString ToolDialog::said() const { return status_->text(); }

bool ToolDialog::lineAvailable() {
    const auto why = line_.unavailable();
    if (!why) return true;
    const QString text = QString::fromStdString(*why);  // a reason, worded to go inside a sentence
    say(text.left(1).toUpper() + text.mid(1));
    return false;
}

bool ToolDialog::run(ToolTask::Work work, std::function<void(bool cancelled)> done) {
    if (busy() || !lineAvailable()) return false;
    done_ = std::move(done);
    task_.start(std::move(work));
    cancel_->setEnabled(true);
    // The task counts as running from start() on, so updateControls() already sees a busy dialog.
    updateControls();
    return true;
}

void ToolDialog::taskFinished(bool cancelled) {
    cancel_->setEnabled(false);
    updateControls();
    // The worker is already joined, so the callback may call run() again; done_ is emptied first,
    // or that call would replace the function while it executes.
    if (done_) std::exchange(done_, nullptr)(cancelled);
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        QDialog::reject();
    }
}

void ToolDialog::showEvent(QShowEvent* event) {
    UseToolLook(*this);
    QDialog::showEvent(event);
    // Called for its message alone; an available line leaves the status text as it was.
    lineAvailable();
}

}  // namespace tools
