// Lets pending events (timer ticks, user input) run from inside a handler.
#pragma once

class EventLoop {
  public:
    virtual ~EventLoop() = default;
    virtual void yield() = 0;
};
