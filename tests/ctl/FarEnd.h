// A far end that is no module: a pseudo-terminal whose other side the test answers itself, each request
// with the bytes a function gives (a broken check, an exception, a value that was not written).
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/ByteArray.h"

class FarEnd {
  public:
    using Answer = std::function<ByteArray(const ByteArray& request)>;

    explicit FarEnd(Answer answer);
    ~FarEnd();
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    const std::string& device() const { return device_; }
    int requests() const { return requests_; }

  private:
    void serve();

    Answer answer_;
    int master_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
