// Forms as data. A window lists its controls (kind, name, parent, text, place in twips, font, tooltip,
// list entries); the program builds real widgets from the table (QtForm.h) and tests build a FakeForm
// from the same table. Logic reaches the controls by name through FormView, without Qt.
#pragma once
#include <string>
#include <vector>

enum class ControlKind {
    Frame,     // a frame with a caption
    Label,     // a label
    TextBox,   // a single-line text box
    Monitor,   // a multi-line text box with a vertical scroll bar
    List,      // a drop-down list without typing
    EditList,  // a drop-down list with typing
    Button,    // a command button
};

struct ControlRow {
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
    bool visible = true;
};

// The controls of a form, by name. Texts are UTF-8.
class FormView {
  public:
    virtual ~FormView() = default;
    // A text box's text, a list's shown text, a button's or frame's caption.
    virtual std::string text(const std::string& name) const = 0;
    virtual void setText(const std::string& name, const std::string& text) = 0;
    // The selected entry of a list, -1 for none. Selecting from code counts as the user's choice:
    // the list's change handlers run.
    virtual int listIndex(const std::string& name) const = 0;
    virtual void setListIndex(const std::string& name, int index) = 0;
    virtual int listCount(const std::string& name) const = 0;
    virtual std::string listItem(const std::string& name, int index) const = 0;
    virtual bool isEnabled(const std::string& name) const = 0;
    virtual void setEnabled(const std::string& name, bool enabled) = 0;
};
