#include "tools/ToolLook.h"

#include <QHeaderView>
#include <QStringList>
#include <QWidget>

namespace tools {

QFont ToolFont(bool bold) {
    // Not WenQuanYi Micro Hei: its ℃ is an empty glyph.
    const QStringList families = {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                                  QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC")};
    QFont font;
    // The family as well as the list: a control with a face of its own in the system's theme (a table's
    // header) keeps that face's family otherwise.
    font.setFamily(families.front());
    font.setFamilies(families);
    font.setPointSizeF(ToolPt);
    font.setBold(bold);
    return font;
}

void UseToolLook(QWidget& window) {
    window.setFont(ToolFont());
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) header->setFont(window.font());
}

}  // namespace tools
