// Message boxes of the running program: QMessageBox with the icon, the title and an OK button.
#pragma once
#include <QtGlobal>

#include "platform/Messenger.h"

// The title of a message box that names none of its own.
inline constexpr const char* AppTitle = QT_TRANSLATE_NOOP("QtMessenger", "温度测试仪数据读");

class QtMessenger final : public Messenger {
  public:
    void show(const Message& message) override;
};
