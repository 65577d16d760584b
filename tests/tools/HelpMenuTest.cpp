// The 关于 box and the 使用说明 window on the offscreen platform: the version and build settings that CMake
// gave, each library with its licence, the system font named as such, the usage text from the resources;
// renderings of both for a look by eye in ${TMX_BINARY_DIR}/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextBrowser>
#include <optional>

#include "tools/AboutBox.h"
#include "tools/HelpWindow.h"

namespace {

QString labelText(const QWidget& box, const char* name) {
    const auto* label = box.findChild<QLabel*>(name);
    return label ? label->text() : QString("<no label %1>").arg(name);
}

const QTableWidget& libraries(const tools::AboutBox& box) {
    const auto* table = box.findChild<QTableWidget*>("libraries");
    EXPECT_NE(table, nullptr);
    return *table;
}

struct Row {
    QString name, licence, usedBy;
};

// The row whose library name begins with `name`.
std::optional<Row> rowOf(const QTableWidget& table, const QString& name) {
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto cell = [&](int column) { return table.item(row, column)->text(); };
        if (cell(0).startsWith(name)) return Row{cell(0), cell(1), cell(2)};
    }
    return std::nullopt;
}

}  // namespace

TEST(AboutBox, NamesTheProgramAndTheVersionOfTheProject) {
    tools::AboutBox box;
    EXPECT_EQ(box.windowTitle(), "关于");
    EXPECT_EQ(labelText(box, "name"), "TMX-810 热电偶型 调试软件");
    EXPECT_EQ(labelText(box, "version"), "版本 " TMX_PROJECT_VERSION);
    EXPECT_EQ(box.font().pointSizeF(), 9);
}

TEST(AboutBox, SaysHowThisBuildWasMade) {
    tools::AboutBox box;
    const struct {
        const char* label;
        QString shows;
    } settings[] = {
        {"buildType", TMX_BUILD_TYPE},
        {"compiler", TMX_COMPILER},
        {"qtVersion", QString("编译时 %1, 运行时 %2").arg(QT_VERSION_STR, qVersion())},
        {"makerUrl", TMX_MAKER_URL},
        {"restartCode", TMX_RESTART_CODE},
        {"resetCode", TMX_RESET_CODE},
    };
    for (const auto& setting : settings)
        EXPECT_TRUE(labelText(box, setting.label).contains(setting.shows, Qt::CaseInsensitive))
            << setting.label << ": " << labelText(box, setting.label).toStdString() << " lacks "
            << setting.shows.toStdString();
}

TEST(AboutBox, ListsEachLibraryWithItsLicenceAndWhatUsesIt) {
    tools::AboutBox box;
    const struct {
        const char* name;
        const char* licence;
        const char* usedBy;
    } expected[] = {
        {"Qt 6", "LGPL-3.0-only", "本程序"},
        {"Qt Serial Port", "LGPL-3.0-only", "tmx810ctl"},
        {"CLI11", "BSD-3-Clause", "tmx810ctl"},
        {"nlohmann/json", "MIT", "tmx810ctl"},
        {"libmodbus", "LGPL-2.1-or-later", "tmx810-sim"},
    };
    for (const auto& library : expected) {
        const auto row = rowOf(libraries(box), library.name);
        ASSERT_TRUE(row) << library.name;
        EXPECT_EQ(row->licence, library.licence) << library.name;
        EXPECT_TRUE(row->usedBy.contains(library.usedBy))
            << library.name << ": " << row->usedBy.toStdString();
    }
    EXPECT_TRUE(rowOf(libraries(box), "libmodbus")->usedBy.contains("本程序不用"));
    EXPECT_FALSE(rowOf(libraries(box), "Qt Charts")) << "the program does not use Qt Charts";
    EXPECT_TRUE(labelText(box, "chartsNote").contains("不使用 Qt Charts"));
}

// The face that draws the window comes from the system; the box names the one that was found and its
// licence (install-deps puts in place faces whose licences the box knows).
TEST(AboutBox, NamesTheSystemFontThatDrawsItAndItsLicence) {
    tools::AboutBox box;
    const QString family = QFontInfo(box.font()).family();
    const auto row = rowOf(libraries(box), "字体 ");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "字体 " + family);
    EXPECT_TRUE(row->usedBy.contains("由系统提供"));
    EXPECT_TRUE(row->usedBy.contains("不随本程序分发"));
    EXPECT_NE(row->licence, "见该字体自己的许可证")
        << family.toStdString() << " is a face the window asks for";
}

namespace {
// The program's icon as the application's, as main() sets it, for the life of this object.
class ProgramIcon {
  public:
    ProgramIcon() {
        QApplication::setWindowIcon(
            QIcon(qEnvironmentVariable("TMX_SOURCE_DIR") + "/src/app/pictures/icon/tmx810-256.png"));
    }
    ~ProgramIcon() { QApplication::setWindowIcon(before_); }

  private:
    QIcon before_ = QApplication::windowIcon();
};
}  // namespace

TEST(AboutBox, ShowsTheApplicationsIcon) {
    const ProgramIcon programIcon;
    tools::AboutBox box;
    const auto* icon = box.findChild<QLabel*>("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(48, 48));
}

TEST(HelpWindow, ExplainsTheWindowItsToolsSerialAccessAndTheCommandLine) {
    tools::HelpWindow help;
    EXPECT_EQ(help.windowTitle(), "使用说明");
    const auto* usage = help.findChild<QTextBrowser*>("usage");
    ASSERT_NE(usage, nullptr);
    const QString text = usage->toPlainText();
    for (const char* topic : {"通迅口", "模块面板", "通讯监视", "连续读取与趋势…", "总线扫描…",
                              "保存模块配置…", "应用模块配置…", "标定助手…", "70-tmx810-serial.rules",
                              "uaccess", "sudo usermod -aG dialout $USER", "tmx810ctl --help"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

// Nothing cut off: the library table shows every row and column without scrolling.
TEST(Screenshots, OfTheAboutBoxAndTheUsageWindow) {
    ProgramIcon icon;
    tools::AboutBox about;
    about.show();
    QCoreApplication::processEvents();
    const QTableWidget& table = libraries(about);
    EXPECT_GE(table.viewport()->height(), table.verticalHeader()->length());
    EXPECT_GE(table.viewport()->width(), table.horizontalHeader()->length());
    tools::HelpWindow help;
    help.show();
    QCoreApplication::processEvents();

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(about.grab().save(dir + "/screenshots/about.png"));
    EXPECT_TRUE(help.grab().save(dir + "/screenshots/help.png"));
}
