// Joins the module panels' widgets, built from ModuleControls() on a window, to their logic.
#pragma once
#include <QMetaObject>
#include <QPointer>
#include <vector>

class QWidget;
class PanelLogic;

// While it lives, every panel button's click goes to commands.press and every change, click and loss of
// focus of `bt` to commands.listChanged("bt"). Hold it after the commands (destroyed before them), so
// that no widget reaches commands that are gone, also while the window tears its widgets down.
class QtPanelBinding {
  public:
    QtPanelBinding(QWidget* window, PanelLogic& commands);
    ~QtPanelBinding();
    QtPanelBinding(const QtPanelBinding&) = delete;
    QtPanelBinding& operator=(const QtPanelBinding&) = delete;

  private:
    std::vector<QMetaObject::Connection> connections_;
    QPointer<QObject> focusWatch_;
};
