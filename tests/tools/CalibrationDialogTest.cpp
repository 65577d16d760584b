/*
 * Drives the calibration dialog against a fake bus with one module, whose registers the tests set
 * and read directly. The fixture loads three raw temperatures, and the tests walk through the
 * steps by the object names of the widgets. A run goes on after the click that starts it, so the
 * tests wait until the dialog is no longer busy before they look at offsets or results. Two of
 * them hold the bus at a chosen request to see or cancel a run that is still waiting.
 */
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>

#include "tools/CalibrationDialog.h"
#include "tools/DialogTesting.h"
#include "tools/FakeToolLine.h"

using commission::Tenths;

namespace {
class CalibrationDialogTest : public ::testing::Test {
  protected:
    CalibrationDialogTest() {
        sensor(0, 7);     // 0.7 °C in an ice bath
        sensor(1, -4);    // -0.4 °C
        sensor(2, 1120);  // 112.0 °C at a calibrator's 100.0 °C: a wrong type or wiring, likelier
        dialog.show();
    }
    void sensor(int channel, Tenths tenths) {
        // Registers are unsigned: -4 is stored as 65532, and offset casts it back to a signed
        // value.
        module.registers[registers::Temperatures.at(channel)] = static_cast<std::uint16_t>(tenths);
    }
    Tenths offset(int channel) {
        return static_cast<Tenths>(module.registers[registers::Offsets.at(channel)]);
    }
    // Channels 1 to 3 at 0.0, 0.0 and 100.0 °C, through the steps to the last one.
    void chooseThreeChannels() {
        // Unticking 4 to 8 leaves the three result rows the tests expect. References 1 and 2 are
        // not set here and stay at 0.0.
        for (int i = 4; i <= 8; ++i)
            child<QCheckBox>(&dialog, QStringLiteral("channel%1").arg(i).toUtf8().constData())
                ->setChecked(false);
        child<QCheckBox>(&dialog, "perChannel")->setChecked(true);
        child<QDoubleSpinBox>(&dialog, "reference3")->setValue(100.0);
    }
    QString result(int row, int column) const {
        return child<QTableWidget>(&dialog, "results")->item(row, column)->text();
    }
    // Counts everything that is not a register read, so a write by whichever function code would
    // show up.
    std::size_t writes() const {
        return std::count_if(
            line.bus.requests.begin(), line.bus.requests.end(),
            [](const modbus::Request& r) { return r.function != modbus::Function::ReadHoldingRegisters; });
    }

    // The order matters: module refers into line's bus and dialog is built on line, so line has to
    // be made first and destroyed last.
    FakeToolLine line;
    FakeBus::Module& module = line.bus.add(1);
    tools::CalibrationDialog dialog{line};
};
// Column numbers of the results table, from 0 for Channel to 8 for Detail; they must follow the
// dialog's column order.
enum { Channel, Reference, Reading, Before, OffsetBefore, OffsetAfter, After, Result, Detail };
}  // namespace

TEST_F(CalibrationDialogTest,
       NothingIsSentUntilStartThenOffsetsAreWrittenAndAnImplausibleCorrectionIsRefused) {
    chooseThreeChannels();
    snapshot(&dialog, "calibration-channels");
    click(&dialog, "next");
    const commission::Stability defaults;
    EXPECT_EQ(child<QSpinBox>(&dialog, "samples")->value(), defaults.samples);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dialog, "spread")->value(), 0.2);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dialog, "interval")->value(), 1.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dialog, "within")->value(), 60.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dialog, "limit")->value(), 10.0);
    EXPECT_FALSE(child<QCheckBox>(&dialog, "force")->isChecked());
    snapshot(&dialog, "calibration-stability");
    click(&dialog, "next");
    EXPECT_TRUE(child<QLabel>(&dialog, "plan")->text().contains("CH1 0.0 ℃, CH2 0.0 ℃, CH3 100.0 ℃"));
    EXPECT_EQ(child<QTableWidget>(&dialog, "results")->rowCount(), 3);
    EXPECT_TRUE(line.bus.requests.empty()) << "nothing sent before the start";

    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    // The offset is the reference less the reading, in tenths: 0 - 7 = -7 and 0 - (-4) = 4.
    // Channel 3 would need 1000 - 1120 = -120, beyond the limit of 10.0 °C, so its register stays
    // 0.
    EXPECT_EQ(offset(0), -7);
    EXPECT_EQ(offset(1), 4);
    EXPECT_EQ(offset(2), 0);
    // Temperatures before and after have two decimals, offsets one, like the register's tenths.
    // The refused channel shows dashes, as it got no new offset and so has no reading after one.
    const struct {
        const char *before, *offsetAfter, *after, *result;
    } rows[] = {{"0.70", "-0.7", "0.00", "已标定"},
                {"-0.40", "0.4", "0.00", "已标定"},
                {"112.00", "—", "—", "已拒绝"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(result(r, Before), rows[r].before);
        EXPECT_EQ(result(r, OffsetBefore), "0.0");
        EXPECT_EQ(result(r, OffsetAfter), rows[r].offsetAfter);
        EXPECT_EQ(result(r, After), rows[r].after);
        EXPECT_EQ(result(r, Result), rows[r].result);
    }
    EXPECT_EQ(result(0, Reading), "0.0") << "the last reading, with the new offset";
    EXPECT_EQ(result(0, Detail), "");
    EXPECT_EQ(result(2, Detail),
              QStringLiteral("修正量 -12.0 ℃ 超过最大修正 10.0 ℃: 请检查类型和接线, 或选择强制写入"));
    EXPECT_EQ(status(&dialog), QStringLiteral("标定结束: 已标定 2, 已拒绝 1"));
    snapshot(&dialog, "calibration-results");
}

TEST_F(CalibrationDialogTest, AForcedCorrectionBeyondTheLimitIsWritten) {
    chooseThreeChannels();
    click(&dialog, "next");
    child<QCheckBox>(&dialog, "force")->setChecked(true);
    click(&dialog, "next");
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    // The same -12.0 °C correction that is refused without the force box, now in the register as
    // tenths.
    EXPECT_EQ(offset(2), -120);
    EXPECT_EQ(result(2, Result), "已标定");
}

TEST_F(CalibrationDialogTest, ACancelEndsTheWaitForStableReadingsAtOnceAndWritesNothing) {
    click(&dialog, "next");
    click(&dialog, "next");
    // Requests count from 0 here: 0 reads the offsets, 1 and 2 are readings, and 3 is the one
    // held.
    line.holdFrom(3);  // the offsets, two readings, then the third reading waits
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    EXPECT_FALSE(child<QPushButton>(&dialog, "start")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&dialog, "back")->isEnabled());
    const std::int64_t cancelledAt = line.fakeClock.now();
    click(&dialog, "cancel");
    // The cancel came while the third reading was out; its reply is let through so that the run
    // can finish.
    line.release();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    // The offsets, two readings and the held third one: nothing more went out after the cancel.
    EXPECT_EQ(line.bus.requests.size(), 4u);
    EXPECT_EQ(writes(), 0u);
    EXPECT_LT(line.fakeClock.now() - cancelledAt, 1000) << "no pause of the reading interval after it";
    EXPECT_EQ(status(&dialog), QStringLiteral("标定已取消"));
    EXPECT_TRUE(child<QPushButton>(&dialog, "start")->isEnabled());
}

TEST_F(CalibrationDialogTest, StationZeroIsRefusedWithTheReasonAndNothingIsSent) {
    const QString reason = QStringLiteral("站地址 0 为广播地址: 总线上的每个模块都会写入新偏移");
    line.window.station = 0;
    click(&dialog, "next");
    click(&dialog, "next");
    EXPECT_TRUE(status(&dialog).startsWith(reason)) << status(&dialog).toStdString();
    snapshot(&dialog, "calibration-station-zero");
    click(&dialog, "start");
    // Checked without waiting, since a refused start must not begin a run at all.
    EXPECT_FALSE(dialog.busy());
    EXPECT_TRUE(status(&dialog).startsWith(reason)) << status(&dialog).toStdString();
    EXPECT_TRUE(line.bus.requests.empty());

    line.window.station = 1;  // the station box set right: the dialog takes it at the start
    click(&dialog, "start");
    EXPECT_TRUE(dialog.busy());
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    EXPECT_FALSE(line.bus.requests.empty());
}

TEST_F(CalibrationDialogTest, TheWaitForStableReadingsCountsDownAndShowsTheLatestReadings) {
    chooseThreeChannels();
    click(&dialog, "next");
    click(&dialog, "next");
    line.holdFrom(3);  // the offsets and two readings answered, the third waits
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    // A held third request does not prove that the window has shown the second reading yet, so the
    // status is awaited separately.
    ASSERT_TRUE(eventually([&] { return status(&dialog).startsWith(QStringLiteral("第 2 次读数")); }));
    // One interval of 1.0 s lies between the first and second readings, which leaves 59 of the 60
    // s. The temperatures are the fixture's raw 7, -4 and 1120 tenths, not yet corrected.
    EXPECT_EQ(status(&dialog), QStringLiteral("第 2 次读数, 正在等待读数稳定, 最多还等 59 s\n"
                                              "最新读数 (℃): CH1 0.7, CH2 -0.4, CH3 112.0"));
    snapshot(&dialog, "calibration-waiting");
    // Ends the run before the fixture goes, so that the dialog is not destroyed with a request
    // still held.
    click(&dialog, "cancel");
    line.release();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
}
