// The 使用说明 window of the 帮助 menu: a short guide to the window, its tools, serial access on Linux and
// the command line, from the program's resources.
#pragma once
#include <QDialog>

namespace tools {

class HelpWindow final : public QDialog {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);
};

}  // namespace tools
