/*
 * Shows a message as a modal box with an OK button, waiting in a nested event loop until the user
 * closes it.
 */
#include "app/QtMessenger.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void QtMessenger::show(const Message& message) {
    const QString title = message.title.empty() ? QCoreApplication::translate("QtMessenger", AppTitle)
                                                : QString::fromStdString(message.title);
    // The active window becomes the parent, so the box stays above it; with none active the parent
    // is null and the box stands alone.
    QMessageBox box(boxIcon(message.icon), title, QString::fromStdString(message.text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
