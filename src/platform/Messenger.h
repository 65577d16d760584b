// Modal message boxes, as the core asks for them. The program shows QMessageBox; tests record them.
#pragma once
#include <string>

enum class MessageIcon { None, Information, Warning, Critical };

struct Message {
    std::string text;
    std::string title;  // empty: the application title
    MessageIcon icon = MessageIcon::None;
};

class Messenger {
  public:
    virtual ~Messenger() = default;
    // Blocks until the user has closed the box (it has a single OK button).
    virtual void show(const Message& message) = 0;
};
