/*
 * Routes widget signals to ModuleCommands: button clicks by control name, and events of the `bt`
 * list to a single guard. The widgets must already exist on the window, since they are looked up
 * by name here.
 */
#include "module/ModulePanels.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <functional>

#include "module/ModuleCommands.h"
#include "module/ModuleForm.h"
#include "platform/QtForm.h"

namespace {
// Calls its function when the watched widget loses the focus (the list's Validate).
class FocusOutWatch final : public QObject {
  public:
    FocusOutWatch(QWidget* watched, std::function<void()> lost) : QObject(watched), lost_(std::move(lost)) {
        // The watch is a child of the widget it filters, so Qt deletes both together.
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) lost_();
        // False lets the list still handle the event itself.
        return false;
    }

  private:
    std::function<void()> lost_;
};
}  // namespace

void connectModulePanels(QWidget* window, ModuleCommands& commands) {
    for (const auto& spec : ModuleControls()) {
        if (spec.kind != ControlKind::Button) continue;
        QObject::connect(form::control<QPushButton>(window, spec.name), &QPushButton::clicked, window,
                         [&commands, name = spec.name] { commands.press(name); });
    }
    auto* bt = form::control<QComboBox>(window, "bt");
    const auto guard = [&commands] { commands.listChanged("bt"); };
    QObject::connect(bt, &QComboBox::currentIndexChanged, window, guard);
    // Unlike currentIndexChanged, activated also fires when the user picks the entry already
    // selected.
    QObject::connect(bt, &QComboBox::activated, window, guard);
    new FocusOutWatch(bt, guard);
}
