/*
 * Builds the About dialog from top to bottom: a header with icon, name and version, the build
 * settings, a table of libraries and their licences, and a Close button. The constructor sets the
 * dialog's font first, since the table is sized once from its measured texts and then fixed.
 * Constant tables hold untranslated texts marked with QT_TRANSLATE_NOOP; AboutBox::tr translates
 * them when a row is filled. The context named in the marks must match that class, or the
 * translations are not found.
 */
#include "tools/AboutBox.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

#include "BuildSettings.h"
#include "platform/QtForm.h"
#include "protocol/HexText.h"

namespace tools {
namespace {

constexpr double FontPt = 9;
constexpr int IconPx = 48;
constexpr int CellPadding = 8;

// One row of the table. The name and licence are shown as written; only usedBy goes through tr.
struct Library {
    const char* name;
    const char* licence;
    const char* usedBy;
};

// What the programs of this project link, as their build files say.
constexpr std::array Libraries{
    Library{"Qt 6 (Core, Gui, Widgets)", "LGPL-3.0-only",
            QT_TRANSLATE_NOOP("tools::AboutBox", "本程序; tmx810ctl 只用 Qt Core")},
    Library{"Qt Serial Port", "LGPL-3.0-only",
            QT_TRANSLATE_NOOP("tools::AboutBox", "本程序与 tmx810ctl: 串口")},
    Library{"CLI11", "BSD-3-Clause", QT_TRANSLATE_NOOP("tools::AboutBox", "tmx810ctl: 命令行参数")},
    Library{"nlohmann/json", "MIT", QT_TRANSLATE_NOOP("tools::AboutBox", "tmx810ctl: JSON 输出")},
    Library{"libmodbus", "LGPL-2.1-or-later",
            QT_TRANSLATE_NOOP("tools::AboutBox", "虚拟模块 tmx810-sim (本程序不用)")},
};

// The licence goes through tr even where it is not marked for translation, because tr returns a
// text without a translation unchanged.
struct FontLicence {
    const char* family;
    const char* licence;
};

// The faces the window asks for, in its order of preference; each comes from the system.
constexpr std::array FontLicences{
    FontLicence{"SimSun", QT_TRANSLATE_NOOP("tools::AboutBox", "随 Windows 提供")},
    FontLicence{"宋体", QT_TRANSLATE_NOOP("tools::AboutBox", "随 Windows 提供")},
    FontLicence{"NSimSun", QT_TRANSLATE_NOOP("tools::AboutBox", "随 Windows 提供")},
    FontLicence{"AR PL SungtiL GB", "Arphic Public License"},
    FontLicence{"Noto Sans CJK SC", "OFL-1.1"},
    FontLicence{"WenQuanYi Micro Hei",
                QT_TRANSLATE_NOOP("tools::AboutBox", "Apache-2.0 或 GPL-3.0-or-later (附字体例外)")},
};

// The family is matched whole but without regard to case, so "simsun" finds SimSun while "SimSun
// Bold" does not. A family outside the table gets a general text that points to the font's own
// licence.
QString licenceOfFont(const QString& family) {
    for (const auto& font : FontLicences)
        if (family.compare(QString::fromUtf8(font.family), Qt::CaseInsensitive) == 0)
            return AboutBox::tr(font.licence);
    return AboutBox::tr("见该字体自己的许可证");
}

QString hex(std::uint16_t code) { return "0x" + QString::fromStdString(modbus::HexWord(code)); }

// Reads the first character, so text must not be null; only an empty string is replaced.
QString orUnknown(const char* text) { return *text ? QString::fromUtf8(text) : AboutBox::tr("(未指定)"); }

// Made without a parent: the layout it is added to gives it one, and with that an owner. The text
// can be selected with the mouse, so that a user can copy a version or a code.
QLabel* label(const QString& text, const char* name) {
    auto* result = new QLabel(text);
    result->setObjectName(name);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return result;
}

QWidget* header(const QIcon& icon) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel;
    picture->setObjectName("icon");
    // The pixmap may come out smaller than asked for, as QIcon does not scale a small image up.
    picture->setPixmap(icon.pixmap(IconPx, IconPx));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);

    auto* texts = new QVBoxLayout;
    auto* name = label(AboutBox::tr("TMX-810 热电偶型 调试软件"), "name");
    // A third larger than the dialog's text: 9 * 4 / 3 = 12 points.
    name->setFont(form::songti(FontPt * 4 / 3, true));
    texts->addWidget(name);
    texts->addWidget(label(AboutBox::tr("版本 ") + build::Version, "version"));
    // Takes up the spare height, so name and version stay at the top beside the icon.
    texts->addStretch();
    // The two labels get box as their parent only here, when their layout joins its layout. The
    // stretch of 1 gives the texts the spare width.
    layout->addLayout(texts, 1);
    return box;
}

QGroupBox* buildSettings() {
    auto* group = new QGroupBox(AboutBox::tr("构建设置"));
    group->setObjectName("buildSettings");
    auto* layout = new QFormLayout(group);
    layout->addRow(AboutBox::tr("构建类型:"), label(orUnknown(build::BuildType), "buildType"));
    layout->addRow(AboutBox::tr("编译器:"), label(QString::fromUtf8(build::Compiler), "compiler"));
    layout->addRow(AboutBox::tr("目标系统:"), label(QString::fromUtf8(build::System), "system"));
    // QT_VERSION_STR is fixed when the program is compiled, while qVersion() asks the library that
    // is loaded, so the two can differ with a shared Qt.
    layout->addRow(AboutBox::tr("Qt 版本:"),
                   label(AboutBox::tr("编译时 %1, 运行时 %2").arg(QT_VERSION_STR, qVersion()), "qtVersion"));
    // A single arg call fills both places, the link's target and its visible text, because it
    // replaces every %1.
    auto* maker = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(build::MakerUrl));
    maker->setObjectName("makerUrl");
    maker->setOpenExternalLinks(true);
    layout->addRow(AboutBox::tr("厂家网址:"), maker);
    // The register address in this row and the next is part of the displayed, translatable text,
    // whereas the code comes from the build settings. Changing an address here also changes the
    // key by which its translation is found.
    layout->addRow(AboutBox::tr("重启代码:"),
                   label(hex(build::RestartCode) + AboutBox::tr(" (写入寄存器 0x0025)"), "restartCode"));
    layout->addRow(AboutBox::tr("复位代码:"),
                   label(hex(build::ResetCode) + AboutBox::tr(" (写入寄存器 0x0109)"), "resetCode"));
    return group;
}

// Made in its parent, so that its rows are measured in the box's font.
QTableWidget* libraryTable(const QString& fontFamily, QWidget* parent) {
    auto* table = new QTableWidget(0, 3, parent);
    table->setObjectName("libraries");
    table->setHorizontalHeaderLabels({AboutBox::tr("库"), AboutBox::tr("许可证"), AboutBox::tr("用于")});
    // Appends at the end, so rows appear in the order of the calls. The table takes ownership of
    // the items.
    const auto addRow = [table](const QString& name, const QString& licence, const QString& usedBy) {
        const int row = table->rowCount();
        table->insertRow(row);
        // The first pair is spelled out to fix the element type; the bare braces after it convert
        // to that type.
        for (const auto& [column, text] : {std::pair{0, name}, {1, licence}, {2, usedBy}})
            table->setItem(row, column, new QTableWidgetItem(text));
    };
    for (const auto& library : Libraries) addRow(library.name, library.licence, AboutBox::tr(library.usedBy));
    addRow(AboutBox::tr("字体 ") + fontFamily, licenceOfFont(fontFamily),
           AboutBox::tr("界面字体: 由系统提供, 不随本程序分发"));

    table->verticalHeader()->hide();
    // The table is for reading only: no editing, no selection, and the Tab key passes it by.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The order from here on matters: column widths come from the texts, the padding widens them,
    // row heights are fitted to the final widths, and the fixed size is summed last. Rows added
    // later would not fit, as the scroll bars are off.
    table->resizeColumnsToContents();
    for (int column = 0; column < table->columnCount(); ++column)  // room between a text and the grid
        table->setColumnWidth(column, table->columnWidth(column) + CellPadding);
    table->resizeRowsToContents();
    // As tall and as wide as its rows, so that nothing scrolls.
    const int frame = 2 * table->frameWidth();
    // The vertical header is hidden, but its length is still the sum of the row heights.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->length() +
                          frame);
    // With columns of 150, 120 and 200 pixels and a frame of 1, the width is 470 + 2 = 472.
    table->setFixedWidth(table->horizontalHeader()->length() + frame);
    return table;
}

// Parent must already have its final font: the group inherits it and passes it on to the table,
// which measures its texts while it is being made.
QGroupBox* libraries(const QString& fontFamily, QWidget* parent) {
    auto* group = new QGroupBox(AboutBox::tr("使用的库及其许可证"), parent);
    group->setObjectName("librariesGroup");
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(libraryTable(fontFamily, group));
    layout->addWidget(label(
        AboutBox::tr("不使用 Qt Charts (在 Qt 6 中只以 GPL 提供): 趋势图由 QPainter 绘制。"), "chartsNote"));
    auto* texts = new QLabel(
        AboutBox::tr("许可证全文: %1")
            .arg(QStringLiteral("<a href=\"https://spdx.org/licenses/\">https://spdx.org/licenses/</a>")));
    texts->setObjectName("licenceTexts");
    texts->setOpenExternalLinks(true);
    layout->addWidget(texts);
    return group;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle(tr("关于"));
    setFont(form::songti(FontPt));

    auto* layout = new QVBoxLayout(this);
    // Without an icon of its own the dialog shows the application's.
    layout->addWidget(header(windowIcon()));
    layout->addWidget(buildSettings());
    // QFontInfo names the family actually in use, not the one asked for. If the system substitutes
    // Noto Sans CJK SC, the font row shows that name with OFL-1.1.
    layout->addWidget(libraries(QFontInfo(font()).family(), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(tr("关闭"));
    // Close has the reject role, so the button arrives as rejected and ends the dialog as Escape
    // does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it around the
    // fixed table.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tools
