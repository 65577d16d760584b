// Builds the widgets of a form table (Form.h). Every widget's objectName is its control name, so code
// and tests find it with findChild<QPushButton*>("Command8"); QtFormView reaches them by name.
#pragma once
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Form.h"

namespace form {
inline constexpr int TwipsPerPixel = 15;
inline int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

// 宋体 (SimSun) at the given size, falling back to a Song face of the same widths where SimSun is missing.
QFont songti(double pointSize, bool bold = false);
QString qs(const std::string& utf8);

void build(QWidget* form, const std::vector<ControlRow>& controls);

// Finds a control built by `build`; fails loudly when the name is unknown (a typo in a table).
template <typename T>
T* control(const QWidget* form, const std::string& name) {
    T* widget = form->findChild<T*>(qs(name));
    Q_ASSERT_X(widget, "form::control", name.c_str());
    return widget;
}
}  // namespace form

class QtFormView final : public FormView {
  public:
    explicit QtFormView(QWidget* form) : form_(form) {}
    std::string text(const std::string& name) const override;
    void setText(const std::string& name, const std::string& text) override;
    int listIndex(const std::string& name) const override;
    void setListIndex(const std::string& name, int index) override;
    int listCount(const std::string& name) const override;
    std::string listItem(const std::string& name, int index) const override;
    bool isEnabled(const std::string& name) const override;
    void setEnabled(const std::string& name, bool enabled) override;

  private:
    QWidget* form_;
};
