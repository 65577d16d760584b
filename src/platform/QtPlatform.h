// The tick counter and the event-loop yield of the running program.
#pragma once
#include <QElapsedTimer>

#include "platform/EventLoop.h"
#include "platform/TickCounter.h"

class QtTickCounter final : public TickCounter {
  public:
    QtTickCounter();
    std::uint32_t GetTickCount() const override;

  private:
    QElapsedTimer started_;
};

class QtEventLoop final : public EventLoop {
  public:
    void yield() override;
};
