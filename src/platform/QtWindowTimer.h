// WindowTimer on a QTimer of the user-interface thread.
#pragma once
#include <QObject>
#include <QTimer>

#include "platform/WindowTimer.h"

// Puts the WindowTimer interface on a QTimer held by value, which fires only while its thread runs
// a Qt event loop.
class QtWindowTimer final : public QObject, public WindowTimer {
    Q_OBJECT
  public:
    explicit QtWindowTimer(QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void setInterval(int ms) override;
    int interval() const override;

  private:
    QTimer timer_;
};
