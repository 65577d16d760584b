/*
 * Connects each push button of the module table to press with that button's name, and three
 * signals of the baud-rate list to one shared guard. The constructor makes the connections and the
 * destructor undoes them. The lambdas keep a plain reference to the logic, so they must be cut
 * before it dies.
 */
#include "module/QtPanelBinding.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <functional>

#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "platform/QtForm.h"

namespace {
// Calls its function when the watched widget loses the focus (the list's Validate).
class FocusOutWatch final : public QObject {
  public:
    FocusOutWatch(QWidget* watched, std::function<void()> lost) : QObject(watched), lost_(std::move(lost)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) lost_();
        // False passes the event on, so the list still does its own focus handling.
        return false;
    }

  private:
    std::function<void()> lost_;
};
}  // namespace

QtPanelBinding::QtPanelBinding(QWidget* window, PanelLogic& commands) {
    for (const auto& controlRow : ModuleControls()) {
        if (controlRow.kind != ControlKind::Button) continue;
        // The name is copied into the lambda, which therefore does not depend on the table row.
        connections_.push_back(
            QObject::connect(form::control<QPushButton>(window, controlRow.name), &QPushButton::clicked,
                             [&commands, name = controlRow.name] { commands.press(name); }));
    }
    auto* bt = form::control<QComboBox>(window, "bt");
    const auto guard = [&commands] { commands.listChanged("bt"); };
    connections_.push_back(QObject::connect(bt, &QComboBox::currentIndexChanged, guard));
    // Picking the entry already selected emits only activated; a real change by the user emits
    // both, so the guard must bear running twice.
    connections_.push_back(QObject::connect(bt, &QComboBox::activated, guard));
    // The list is the watch's parent and deletes it; the guarded pointer then reads null.
    focusWatch_ = new FocusOutWatch(bt, guard);
}

QtPanelBinding::~QtPanelBinding() {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    delete focusWatch_.data();  // null once bt is gone
}
