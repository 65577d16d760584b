/*
 * Builds widgets from a table of control rows and gives the logic access to them by name. build
 * walks the rows in order, lets create make the widget that fits the kind, then applies name,
 * place, font, tooltip and visibility. The object name set there is the key by which QtFormView
 * later finds the widget, so a name must be unique within the form. QtFormView keeps no state
 * beyond the form pointer: each call looks the widget up again and works on it directly.
 */
#include "platform/QtForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace form {

// Where SimSun is missing, AR PL SungtiL GB stands in: a GB2312 Song face whose Latin letters and digits
// are half an em wide like SimSun's, so that values fit their boxes, and a single light face (the one
// bold title is emboldened from it). Without it, the CJK sans faces with the narrowest digits follow.
QFont songti(double pointSize, bool bold) {
    QFont font;
    // Qt tries the families in this order, so the preferred face must stay first.
    font.setFamilies({"SimSun", QStringLiteral("宋体"), "NSimSun", "AR PL SungtiL GB", "Noto Sans CJK SC",
                      "WenQuanYi Micro Hei"});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

namespace {
// The parent given to each widget owns and deletes it, so the caller keeps the pointer only to
// finish the setup.
QWidget* create(const ControlRow& controlRow, QWidget* parent) {
    const QString text = qs(controlRow.text);
    switch (controlRow.kind) {
        case ControlKind::Frame:
            return new QGroupBox(text, parent);
        case ControlKind::Label:
            return new QLabel(text, parent);
        case ControlKind::TextBox: {
            auto* box = new QLineEdit(text, parent);
            if (controlRow.centred) box->setAlignment(Qt::AlignCenter);
            return box;
        }
        case ControlKind::Monitor: {
            auto* box = new QPlainTextEdit(text, parent);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return box;
        }
        case ControlKind::List:
        case ControlKind::EditList: {
            auto* list = new QComboBox(parent);
            list->setEditable(controlRow.kind == ControlKind::EditList);
            for (const auto& item : controlRow.items) list->addItem(qs(item));
            // Adding the first item to an empty combo box selects it; this takes the selection
            // back, so that a new list starts with none.
            list->setCurrentIndex(-1);
            if (list->isEditable()) {
                // Must follow the reset of the index, which also clears the edit field. A list
                // without typing never shows the row's text.
                list->setEditText(text);
                // Typing neither adds an entry nor keeps the entry chosen before: typed text that is
                // not the chosen entry leaves none chosen, as FakeForm does.
                list->setInsertPolicy(QComboBox::NoInsert);
                // textEdited reports typing by the user, not text set from code, so setEditText
                // inside the handler does not call it again. The list as context object ends the
                // connection with the list.
                QObject::connect(
                    list->lineEdit(), &QLineEdit::textEdited, list, [list](const QString& typed) {
                        if (list->currentIndex() < 0 || typed == list->itemText(list->currentIndex())) return;
                        // Clearing the index empties the field and setting the text moves the
                        // cursor to the end. Without saving and restoring it, someone typing in
                        // the middle of an entry would be thrown to its end after one key.
                        const int cursor = list->lineEdit()->cursorPosition();
                        list->setCurrentIndex(-1);
                        list->setEditText(typed);
                        list->lineEdit()->setCursorPosition(cursor);
                    });
            }
            return list;
        }
        case ControlKind::Button:
            return new QPushButton(text, parent);
    }
    // Reached only by a value outside the enumeration; build does not expect null.
    return nullptr;
}
}  // namespace

void build(QWidget* form, const std::vector<ControlRow>& controls) {
    for (const auto& controlRow : controls) {
        // A frame can be found only once its own row has been built and named, hence the rule that
        // it is listed before its children. The search also goes into nested frames.
        QWidget* parent = controlRow.parent.empty() ? form : control<QWidget>(form, controlRow.parent);
        QWidget* widget = create(controlRow, parent);
        widget->setObjectName(qs(controlRow.name));
        // Places are relative to the parent, so a control in a frame counts from the frame's
        // corner. px rounds to the nearest pixel: 1000 twips -> 1007 / 15 = 67.
        widget->setGeometry(px(controlRow.left), px(controlRow.top), px(controlRow.width),
                            px(controlRow.height));
        // Bold counts only together with a size; a row with size 0 keeps the inherited font.
        if (controlRow.fontPt > 0) widget->setFont(songti(controlRow.fontPt, controlRow.bold));
        if (!controlRow.tooltip.empty()) widget->setToolTip(qs(controlRow.tooltip));
        // Children appear together with their window unless hidden explicitly, so only hidden rows
        // need a call.
        if (!controlRow.visible) widget->setVisible(false);
    }
}

}  // namespace form

namespace {
QComboBox* list(const QWidget* f, const std::string& name) { return form::control<QComboBox>(f, name); }
}  // namespace

// Tries the widget classes that create can produce; a widget of another class gives an empty text.
std::string QtFormView::text(const std::string& name) const {
    QWidget* w = form::control<QWidget>(form_, name);
    if (auto* box = qobject_cast<QLineEdit*>(w)) return box->text().toStdString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return box->toPlainText().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title().toStdString();
    return {};
}

// On an editable list this changes the shown text but not the selected index, since the typing
// handler does not run for it. On a list without typing it has no effect.
void QtFormView::setText(const std::string& name, const std::string& text) {
    QWidget* w = form::control<QWidget>(form_, name);
    const QString t = form::qs(text);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        box->setText(t);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(t);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(t);
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(t);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(t);
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(t);
}

int QtFormView::listIndex(const std::string& name) const { return list(form_, name)->currentIndex(); }
void QtFormView::setListIndex(const std::string& name, int index) {
    // Qt emits currentIndexChanged only when the index differs, so setting the present index again
    // runs no change handler.
    list(form_, name)->setCurrentIndex(index);
}
int QtFormView::listCount(const std::string& name) const { return list(form_, name)->count(); }
std::string QtFormView::listItem(const std::string& name, int index) const {
    // An index outside the list gives an empty text.
    return list(form_, name)->itemText(index).toStdString();
}
bool QtFormView::isEnabled(const std::string& name) const {
    // Also false while an enclosing frame is disabled, whatever the control's own setting.
    return form::control<QWidget>(form_, name)->isEnabled();
}
void QtFormView::setEnabled(const std::string& name, bool enabled) {
    form::control<QWidget>(form_, name)->setEnabled(enabled);
}
