#include "platform/QtForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace form {

QFont songti(double pointSize, bool bold) {
    QFont font;
    font.setFamilies({"SimSun", QStringLiteral("宋体"), "NSimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC"});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

namespace {
QWidget* create(const ControlSpec& spec, QWidget* parent) {
    const QString text = qs(spec.text);
    switch (spec.kind) {
        case ControlKind::Frame:
            return new QGroupBox(text, parent);
        case ControlKind::Label:
            return new QLabel(text, parent);
        case ControlKind::TextBox: {
            auto* box = new QLineEdit(text, parent);
            if (spec.centred) box->setAlignment(Qt::AlignCenter);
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
            list->setEditable(spec.kind == ControlKind::EditList);
            for (const auto& item : spec.items) list->addItem(qs(item));
            list->setCurrentIndex(-1);
            if (list->isEditable()) list->setEditText(text);
            return list;
        }
        case ControlKind::Button:
            return new QPushButton(text, parent);
    }
    return nullptr;
}
}  // namespace

void build(QWidget* form, const std::vector<ControlSpec>& controls) {
    for (const auto& spec : controls) {
        QWidget* parent = spec.parent.empty() ? form : control<QWidget>(form, spec.parent);
        QWidget* widget = create(spec, parent);
        widget->setObjectName(qs(spec.name));
        widget->setGeometry(px(spec.left), px(spec.top), px(spec.width), px(spec.height));
        if (spec.fontPt > 0) widget->setFont(songti(spec.fontPt, spec.bold));
        if (!spec.tooltip.empty()) widget->setToolTip(qs(spec.tooltip));
    }
}

}  // namespace form
