// A far end that is no module: a pseudo-terminal whose other side the test answers itself, each request
// with the bytes a function gives (a broken check, an exception, a value that was not written). It can
// behave as a real line does: hand each request back before the reply, as an adapter that echoes, and
// send each reply a second time after a pause, as a module that repeats itself.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/ByteArray.h"

class FarEnd {
  public:
    using Answer = std::function<ByteArray(const ByteArray& request)>;

    struct Habits {
        bool echo = false;
        std::optional<std::chrono::milliseconds> repeatAfter;
    };

    explicit FarEnd(Answer answer);
    FarEnd(Answer answer, Habits habits);
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    const std::string& device() const { return device_; }
    int requests() const { return requests_; }

  private:
    void serve();

    bool put(const ByteArray& bytes) const;
    bool putRepeat(const ByteArray& reply) const;

    Answer answer_;
    Habits habits_;
    int master_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
