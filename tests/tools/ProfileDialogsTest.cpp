/*
 * Tests the dialogs that save a module's settings to a profile file and apply such a file to a
 * module, on a fake line. A test sets the module's registers or writes a file, clicks a button by
 * its name, waits with eventually() until busy() is false, and then reads the labels, the
 * registers and what the line recorded. The prompts and write() share `path`, so changing `path`
 * redirects the next click. Recorded requests are cleared where a later check must see only what
 * follows.
 */
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <ctime>
#include <optional>

#include "commission/Profile.h"
#include "tools/DialogTesting.h"
#include "tools/ProfileFixture.h"

using commission::Address;
using commission::Profile;

namespace {
class ProfileDialogsTest : public ProfileFixture {
  protected:
    // Sets channel i, counted from 0, straight in the fake module's registers, with no request on
    // the line. An offset is in tenths of a degree and a negative one is stored as its 16-bit
    // pattern: -5 becomes 65531, which offset() casts back to -5.
    void channel(int i, std::uint16_t type, client::Tenths offset) {
        module.registers[registers::Types.at(i)] = type;
        module.registers[registers::Offsets.at(i)] = static_cast<std::uint16_t>(offset);
    }
    std::uint16_t type(int i) { return module.registers[registers::Types.at(i)]; }
    client::Tenths offset(int i) {
        return static_cast<client::Tenths>(module.registers[registers::Offsets.at(i)]);
    }
    // Reads one cell of the channel table. item() is null for a cell that was never filled, so
    // call this only once the dialog has shown its channels.
    QString cell(const QWidget* dialog, int row, int column) {
        return child<QTableWidget>(dialog, "channels")->item(row, column)->text();
    }
};
}  // namespace

TEST_F(ProfileDialogsTest, AProfileSavedFromTheModuleAndAppliedLaterWritesItsValuesBack) {
    channel(0, 1, 0);   // J
    channel(1, 0, -5);  // K, -0.5 °C
    channel(7, 7, 12);  // N, 1.2 °C
    tools::SaveProfileDialog save(line, nullptr, prompts);
    save.show();
    click(&save, "read");
    ASSERT_TRUE(eventually([&] { return !save.busy(); }));
    EXPECT_EQ(cell(&save, 0, 0), "J");
    EXPECT_EQ(cell(&save, 1, 1), "-0.5");
    EXPECT_EQ(cell(&save, 7, 0), "N");
    click(&save, "save");
    EXPECT_EQ(status(&save), "已保存到 " + path);
    snapshot(&save, "profile-save");

    // Parses the file itself instead of trusting the dialog's status, so the values have been
    // through the text format and back.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto parsed = commission::ParseProfile(file.readAll().toStdString());
    ASSERT_TRUE(std::holds_alternative<Profile>(parsed));
    const Profile& saved = std::get<Profile>(parsed);
    EXPECT_EQ(saved.types[0], 1);
    EXPECT_EQ(saved.offsets[1], -5);
    EXPECT_EQ(saved.offsets[7], 12);
    EXPECT_EQ(saved.line.station, 1);
    EXPECT_EQ(saved.identifier, 0x1001);
    // The first 16 characters reach to the minute; the seconds are left out of the comparison.
    EXPECT_EQ(saved.saved.substr(0, 16), "2024-05-01T10:00") << "the window's clock";

    // Makes the module differ from the file in each channel's type, so that the dialog has changes
    // to list and the values found after applying can only have come from the file.
    for (int i = 0; i < registers::Channels; ++i) channel(i, 3, 0);
    // Drops the requests of the save, so the check below sees only what opening the file sent.
    line.bus.requests.clear();
    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    apply.show();
    click(&apply, "open");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    // The module is read, so that what the file changes there shows before anything is written.
    const QString changes = child<QLabel>(&apply, "changes")->text();
    EXPECT_TRUE(changes.startsWith(
        QStringLiteral("站地址与通讯参数不变\n与模块不同: CH1 类型 S → J, CH2 类型 S → K")))
        << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("CH2 偏移 0.0 ℃ → -0.5 ℃"))) << changes.toStdString();
    EXPECT_TRUE(std::all_of(line.bus.requests.begin(), line.bus.requests.end(), [](const auto& r) {
        return r.function == modbus::Function::ReadHoldingRegisters;
    })) << "showing a file writes nothing";
    click(&apply, "apply");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    // The file holds the station and line settings the module already has, so there is nothing to
    // confirm.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(type(0), 1);
    EXPECT_EQ(type(7), 7);
    EXPECT_EQ(offset(1), -5);
    EXPECT_EQ(offset(7), 12);
    EXPECT_EQ(status(&apply), QStringLiteral("已应用"));
    EXPECT_TRUE(child<QPlainTextEdit>(&apply, "report")
                    ->toPlainText()
                    .startsWith(QStringLiteral("已写入并逐项读回检查")));
    EXPECT_TRUE(line.used.empty()) << "the module stayed where the window talks to it";
    snapshot(&apply, "profile-apply");

    // The prompts read `path` when they are called, so the dialog still open from the first half
    // now gets a name in a folder that does not exist.
    path = dir.filePath("no/such/folder/module.ini");
    click(&save, "save");
    EXPECT_TRUE(status(&save).startsWith("无法写入 " + path)) << status(&save).toStdString();
}

TEST_F(ProfileDialogsTest, AReaddressingProfileIsAppliedOnlyOnceConfirmedAndTheWindowFollowsTheModule) {
    Profile p;
    p.types[0] = 2;
    p.line.station = 5;
    // ParseBaudCode returns a variant; std::get throws if the rate was refused, which fails the
    // test here and not later with a wrong code.
    p.line.baudCode = std::get<std::uint16_t>(client::ParseBaudCode("19200"));
    write(QString::fromStdString(commission::ProfileText(p)));
    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    apply.show();
    click(&apply, "open");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    // Opening has already read the module. With that cleared, an empty list after the refusal
    // proves that nothing was sent.
    line.bus.requests.clear();
    const QString changes = QStringLiteral("站地址 1 → 5, 波特率 9600 → 19200");
    EXPECT_TRUE(child<QLabel>(&apply, "changes")->text().contains(changes));

    yes = false;
    click(&apply, "apply");
    // Asserted and not just expected, because the next line indexes the list.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(changes));
    EXPECT_FALSE(apply.busy());
    EXPECT_EQ(status(&apply), QStringLiteral("未应用: 未发送任何数据"));
    EXPECT_TRUE(line.bus.requests.empty());

    // The same dialog is used again without reopening the file: a declined question leaves the
    // profile ready to apply.
    yes = true;
    click(&apply, "apply");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    EXPECT_EQ(module.station, 5);
    EXPECT_EQ(module.line.baud, 19200);
    EXPECT_EQ(type(0), 2);
    // Both records matter: `used` shows that the window was told the new address, and the last
    // line setting that the port was left at the new rate and not put back to 9600.
    EXPECT_EQ(line.used, (std::vector<Address>{{{19200}, 5}}));
    EXPECT_EQ(line.linesSet.back(), (client::LineSettings{19200}));
    EXPECT_EQ(status(&apply), QStringLiteral("已应用; 串口面板已改用 站地址 5, 19200 8N1"));
}

TEST_F(ProfileDialogsTest, TheSavedTimeShowsInLocalTimeAndTheParityInWords) {
    // An unset TZ and an empty one are different states, so the former value is kept as an
    // optional and put back or unset accordingly.
    const std::optional<QByteArray> zone =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "Asia/Shanghai");  // UTC+8, no summer time
    // The C library has to be told to read TZ again, both here and after the old value is
    // restored.
    tzset();
    write("[tmx810-profile]\nversion = 1\n[info]\nsaved = 2026-12-31T12:49:30.305Z\n[line]\nparity = even\n");
    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    click(&apply, "open");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    // 12:49:30.305 UTC plus eight hours is 20:49:30; the milliseconds are dropped and the date
    // stays the same.
    EXPECT_EQ(child<QLabel>(&apply, "saved")->text(), "2026-12-31 20:49:30");
    EXPECT_EQ(child<QLabel>(&apply, "parity")->text(), QStringLiteral("偶校验"));
    // The file names no station, and a setting it leaves out is one that applying does not change.
    EXPECT_EQ(child<QLabel>(&apply, "station")->text(), QStringLiteral("不变"));
    if (zone)
        qputenv("TZ", *zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST_F(ProfileDialogsTest, ARefusedFileSaysWhereAndWhyAndNothingIsSent) {
    const struct {
        const char* text;
        QString said;  // after the file's path
    } cases[] = {
        {"[tmx810-profile]\nversion = 1\n[channels]\noffset2 = 20.0\n",
         QStringLiteral(": CH2 偏移 20.0 ℃ 超出说明书的范围 -12.8 至 12.7 ℃; 未发送任何数据")},
        {"[tmx810-profile]\nversion = 2\n",
         QStringLiteral(":2: 不认识版本 2; 本工具读取版本 1; 未发送任何数据")},
        {"[tmx810-profile]\nversion = 1\n[channels]\ntype3 = Q\n",
         QStringLiteral(":4: type3 的值 'Q' 无效: 须为 K J R S T E B N 之一; 未发送任何数据")},
        {"", QStringLiteral(": 不是模块配置文件: 没有 [tmx810-profile] 及其 version = 1; 未发送任何数据")},
    };
    // One dialog takes all the files in turn, so each refusal must also replace the message of the
    // one before.
    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        click(&apply, "open");
        // Checked without waiting: a refused file is reported within the click, before any task
        // starts.
        EXPECT_EQ(status(&apply), path + c.said) << status(&apply).toStdString();
        EXPECT_FALSE(child<QPushButton>(&apply, "apply")->isEnabled());
        click(&apply, "apply");
        EXPECT_FALSE(apply.busy());
    }
    path = dir.filePath("missing.ini");
    click(&apply, "open");
    EXPECT_TRUE(status(&apply).startsWith("无法读取 " + path)) << status(&apply).toStdString();
    EXPECT_FALSE(child<QPushButton>(&apply, "apply")->isEnabled());
    EXPECT_TRUE(line.bus.requests.empty());
    EXPECT_TRUE(line.linesSet.empty());
}

TEST_F(ProfileDialogsTest, AModuleLostAfterItsRestartLeavesTheWindowWhereItWasAndSaysWhereItWasLastSeen) {
    module.vanishesOnRestart = true;
    Profile p;
    p.line.station = 9;
    write(QString::fromStdString(commission::ProfileText(p)));
    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    click(&apply, "open");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    // `yes` is true by default, so the question about the new station is accepted and the change
    // goes ahead.
    click(&apply, "apply");
    ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
    EXPECT_TRUE(line.used.empty());
    // After the failure the line is set back to the window's own settings, so the window can go on
    // from where it was.
    EXPECT_EQ(line.linesSet.back(), line.window.line);
    EXPECT_EQ(status(&apply), QStringLiteral("应用未完成: 找不到模块, 最后见于 站地址 1, 9600 8N1"));
}
