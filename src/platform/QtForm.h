// Forms as tables: each window lists its controls (kind, name, parent, text, place in twips, font,
// tooltip, list entries) and buildForm creates them. Every widget's objectName is its control name, so
// code and tests find it with findChild<QPushButton*>("Command8").
#pragma once
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

enum class ControlKind {
    Frame,      // QGroupBox with a caption
    Label,      // QLabel
    TextBox,    // single-line QLineEdit
    Monitor,    // multi-line QPlainTextEdit with a vertical scroll bar
    List,       // QComboBox, no typing
    EditList,   // QComboBox with typing
    Button,     // QPushButton
};

struct ControlSpec {
    ControlKind kind;
    std::string name;
    std::string parent;  // empty: the form itself; otherwise the name of a Frame listed before
    std::string text;
    int left, top, width, height;  // twips (15 twips = 1 pixel at 96 dpi)
    double fontPt = 0;             // 0: the form's default font
    bool bold = false;
    std::string tooltip = {};
    std::vector<std::string> items = {};
    bool centred = false;
};

namespace form {
inline constexpr int TwipsPerPixel = 15;
inline int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

// 宋体 (SimSun) at the given size, falling back to a CJK font where SimSun is missing.
QFont songti(double pointSize, bool bold = false);
QString qs(const std::string& utf8);

void build(QWidget* form, const std::vector<ControlSpec>& controls);

// Finds a control built by `build`; fails loudly when the name is unknown (a typo in a table).
template <typename T>
T* control(const QWidget* form, const std::string& name) {
    T* widget = form->findChild<T*>(qs(name));
    Q_ASSERT_X(widget, "form::control", name.c_str());
    return widget;
}
}  // namespace form
