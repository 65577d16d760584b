#include "tools/ToolLook.h"

#include <QWidget>

namespace tools {

QFont ToolFont(bool bold) {
    QFont font;
    // Not WenQuanYi Micro Hei: its ℃ is an empty glyph.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC")});
    font.setPointSizeF(ToolPt);
    font.setBold(bold);
    return font;
}

void UseToolLook(QWidget& window) { window.setFont(ToolFont()); }

}  // namespace tools
