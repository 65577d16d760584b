#include "tools/HelpWindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "tools/ToolLook.h"

namespace tools {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HelpWindow");
    setWindowTitle(tr("使用说明"));
    UseToolLook(*this);
    resize(640, 720);

    auto* text = new QTextBrowser;
    text->setObjectName("usage");
    text->setOpenExternalLinks(true);
    // Commands and paths in the system's fixed-width face, where "--" is two hyphens, a point smaller to
    // match the Song face's narrow Latin letters; whole commands on lines of their own.
    text->document()->setDefaultStyleSheet(
        QStringLiteral(
            "code, pre { font-family: \"%1\"; font-size: %2pt; color: #1a4f8b; } pre { margin-left: 24px; }")
            .arg(QFontDatabase::systemFont(QFontDatabase::FixedFont).family())
            .arg(ToolPt - 1));
    // The catalog names the page in the window's language.
    text->setSource(QUrl(tr("qrc:/tools/help/usage.html")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(tr("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

}  // namespace tools
