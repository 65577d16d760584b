// The 关于 box of the 帮助 menu: the program's name and version, how this build was made, and the
// libraries that the program and its companions (tmx810ctl, tmx810-sim) use, with their licences.
#pragma once
#include <QDialog>

namespace tools {

class AboutBox final : public QDialog {
    Q_OBJECT
  public:
    // Shows the window icon of `parent`, or the application's.
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace tools
