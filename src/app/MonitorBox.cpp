#include "app/MonitorBox.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <utility>

MonitorBox::MonitorBox(QPlainTextEdit* box) : box_(box) {
    box_->installEventFilter(this);
    box_->viewport()->installEventFilter(this);
}

MonitorBox::~MonitorBox() {
    box_->viewport()->removeEventFilter(this);
    box_->removeEventFilter(this);
}

void MonitorBox::append(const QString& line) {
    if (pending_.isEmpty()) QMetaObject::invokeMethod(this, &MonitorBox::flush, Qt::QueuedConnection);
    pending_ += line;
    pending_ += '\n';
}

void MonitorBox::setText(const QString& text) {
    pending_.clear();
    box_->setPlainText(text);
}

QString MonitorBox::text() {
    flush();
    return box_->toPlainText();
}

bool MonitorBox::eventFilter(QObject*, QEvent* event) {
    // Not while painting: the insertion would change the layout that is being drawn; the flush queued
    // by append follows at once and paints again.
    if (event->type() != QEvent::Paint) flush();
    return false;
}

void MonitorBox::flush() {
    if (pending_.isEmpty()) return;
    // Taken first: the insertion sends the box events of its own, which come back here.
    const QString lines = std::exchange(pending_, QString());
    QTextCursor end = box_->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(lines);
    box_->setTextCursor(end);
    box_->ensureCursorVisible();
    // With the caret's line in view part of a line can stay below it: the end is in view only at the end.
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}
