#include "platform/QtPlatform.h"

#include <QCoreApplication>

QtTickCounter::QtTickCounter() { started_.start(); }

// Milliseconds since start, kept to 32 bits so that it wraps like the system's counter.
std::uint32_t QtTickCounter::GetTickCount() const { return static_cast<std::uint32_t>(started_.elapsed()); }

void QtEventLoop::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
