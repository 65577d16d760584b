// Records every message box instead of showing it.
#pragma once
#include <functional>
#include <vector>

#include "platform/Messenger.h"

class RecordingMessenger final : public Messenger {
  public:
    void show(const Message& message) override {
        shown.push_back(message);
        if (onShow) onShow(message);
    }
    std::vector<Message> shown;
    std::function<void(const Message&)> onShow;
};
