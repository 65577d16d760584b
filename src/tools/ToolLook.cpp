/*
 * Puts the form's font on a window, then on every header view below it, which inheritance alone
 * may miss.
 */
#include "tools/ToolLook.h"

#include <QHeaderView>
#include <QWidget>

#include "platform/QtForm.h"

namespace tools {

QFont ToolFont(bool bold) { return form::songti(ToolPt, bold); }

void UseToolLook(QWidget& window) {
    window.setFont(ToolFont());
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) header->setFont(window.font());
}

}  // namespace tools
