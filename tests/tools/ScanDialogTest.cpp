/*
 * Tests the dialog that searches the line for modules by probing stations at the chosen rates,
 * parities and stop bits. Fake modules are added to the bus, choices are made in the dialog's
 * controls, and a scan runs in the background until busy() is false. holdFrom() keeps a request
 * unanswered, so that a test can look at a scan in progress, and release() lets it go. The results
 * are read from the table, the progress bar and the status, and from the requests, line settings
 * and address the fake line recorded.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>

#include "tools/DialogTesting.h"
#include "tools/FakeToolLine.h"
#include "tools/ScanDialog.h"

using client::LineSettings;
using client::Parity;
using commission::Address;

namespace {
// `line` is declared before `dialog`, which is built on it: members are made in that order and
// destroyed in reverse, so the line is there for the dialog's whole life.
class ScanDialogTest : public ::testing::Test {
  protected:
    ScanDialogTest() { dialog.show(); }

    // Gives the texts of one row of results. Assert the row count first, since item() is null
    // outside the table.
    QStringList row(int r) const {
        QStringList cells;
        auto* table = child<QTableWidget>(&dialog, "found");
        for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
        return cells;
    }
    bool checked(const char* box) const { return child<QCheckBox>(&dialog, box)->isChecked(); }

    FakeToolLine line;
    tools::ScanDialog dialog{line};
};
}  // namespace

TEST_F(ScanDialogTest, StartsAtTheWindowsLineSettingsAndEveryStation) {
    EXPECT_TRUE(checked("rate9600"));
    EXPECT_FALSE(checked("rate19200"));
    EXPECT_TRUE(checked("parityNone"));
    EXPECT_FALSE(checked("parityEven"));
    EXPECT_TRUE(checked("stopBits1"));
    EXPECT_FALSE(checked("stopBits2"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "stations")->text(), "1-247");
    // The ticks are compared with client::ModuleRates(), so a rate added there needs a box of its
    // own named "rate" and the number.
    click(&dialog, "allRates");
    for (int rate : client::ModuleRates())
        EXPECT_TRUE(checked(QStringLiteral("rate%1").arg(rate).toUtf8().constData())) << rate;
}

TEST_F(ScanDialogTest, ABusOfThreeModulesFillsTheTableAndUseMakesTheWindowTalkToTheSelectedOne) {
    line.bus.add(3);
    line.bus.add(12, {9600, Parity::Even});
    line.bus.add(7, {19200});
    click(&dialog, "allRates");
    child<QCheckBox>(&dialog, "parityEven")->setChecked(true);
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));

    // Each rate is tried with two parities, one number of stop bits and 247 stations. Reading the
    // identifier of a module that was found is a request but not a probe, so it does not count
    // here.
    const int probes = static_cast<int>(client::ModuleRates().size()) * 2 * 247;
    auto* table = child<QTableWidget>(&dialog, "found");
    ASSERT_EQ(table->rowCount(), 3);
    // The last column is the module's identifier, which on the fake bus is 4096 plus the station
    // it was added at: 4099 for station 3. Rows follow the scan, so both modules at 9600 come
    // before the one at 19200.
    EXPECT_EQ(row(0), (QStringList{"COM3", "9600", QStringLiteral("无校验"), "1", "3", "4099"}));
    EXPECT_EQ(row(1), (QStringList{"COM3", "9600", QStringLiteral("偶校验"), "1", "12", "4108"}));
    EXPECT_EQ(row(2), (QStringList{"COM3", "19200", QStringLiteral("无校验"), "1", "7", "4103"}));
    EXPECT_EQ(child<QProgressBar>(&dialog, "progress")->value(), probes);
    EXPECT_EQ(status(&dialog), QStringLiteral("扫描完成: 探测 %1 次, 找到 3 个模块").arg(probes));
    EXPECT_EQ(line.linesSet.back(), (LineSettings{9600})) << "set back to the window's";
    // Finding modules leaves the window's address alone; it changes when a row is selected and
    // used.
    EXPECT_TRUE(line.used.empty());
    snapshot(&dialog, "scan");

    table->selectRow(2);
    click(&dialog, "use");
    EXPECT_EQ(line.used, (std::vector<Address>{{{19200}, 7}}));
}

TEST_F(ScanDialogTest, ACancelStopsTheScanAtTheProbeOnTheLineAndSetsTheLineBack) {
    // The window's line is changed before this dialog is made, because a dialog takes its first
    // choices from it. The fixture's own dialog was built with the defaults.
    line.window = {{19200}, 4};
    tools::ScanDialog atFast{line};
    atFast.show();
    line.bus.add(2, {1200});
    click(&atFast, "allRates");
    // Counted from 0, so thirty requests are answered and the thirty-first is held. One of the
    // thirty reads the identifier of station 2, which leaves 29 probes finished and the probe of
    // station 30 on the line.
    line.holdFrom(30);
    click(&atFast, "start");
    // Once the request is held the scan cannot move on, so the checks below look at a steady
    // state.
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    EXPECT_FALSE(child<QPushButton>(&atFast, "start")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&atFast, "stations")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&atFast, "rate9600")->isEnabled());
    ASSERT_TRUE(child<QPushButton>(&atFast, "cancel")->isEnabled());
    snapshot(&atFast, "scan-running");
    // The cancel must come before the release; the other way round, the scan could send its next
    // probe first.
    click(&atFast, "cancel");
    line.release();
    ASSERT_TRUE(eventually([&] { return !atFast.busy(); }));

    EXPECT_EQ(line.bus.requests.size(), 31u) << "29 probes, the module's identifier, the probe held";
    // The held probe is counted as well, since it was allowed to end.
    EXPECT_EQ(child<QProgressBar>(&atFast, "progress")->value(), 30);
    // The scan began at 1200, although the window is at 19200, so the last setting shows a real
    // return.
    EXPECT_EQ(line.linesSet.front(), (LineSettings{1200}));
    EXPECT_EQ(line.linesSet.back(), (LineSettings{19200}));
    EXPECT_EQ(status(&atFast), QStringLiteral("扫描已取消: 探测 30 次, 找到 1 个模块"));
    EXPECT_EQ(child<QTableWidget>(&atFast, "found")->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(&atFast, "start")->isEnabled());
    EXPECT_TRUE(line.used.empty());
}

TEST_F(ScanDialogTest, ChoicesThatMakeNoScanAreRefusedWithNothingSent) {
    const struct {
        const char* stations;
        const char* uncheck;
        QString said;
    } cases[] = {
        {"300", "", QStringLiteral("站地址: 0 至 247, 或 1,2,5-9 这样的列表 (0 只能单独使用), 不是 '300'")},
        {"0,1", "", QStringLiteral("站地址: 0 至 247, 或 1,2,5-9 这样的列表 (0 只能单独使用), 不是 '0,1'")},
        {"1-5", "parityNone", QStringLiteral("请至少选择一个波特率、一种校验和一种停止位")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stations);
        // A new dialog for each case keeps a box unticked in one from spoiling the next.
        tools::ScanDialog fresh{line};
        child<QLineEdit>(&fresh, "stations")->setText(c.stations);
        if (*c.uncheck) child<QCheckBox>(&fresh, c.uncheck)->setChecked(false);
        click(&fresh, "start");
        // No wait is needed: the choices are checked within the click, and no task starts.
        EXPECT_FALSE(fresh.busy());
        EXPECT_EQ(status(&fresh), c.said);
    }
    EXPECT_TRUE(line.bus.requests.empty());
    EXPECT_TRUE(line.linesSet.empty());
}

TEST_F(ScanDialogTest, ANewScanStartsEmptyAtZeroOfAllItsProbes) {
    line.bus.add(3);
    auto* progress = child<QProgressBar>(&dialog, "progress");
    EXPECT_FALSE(progress->isTextVisible()) << "no count before a scan";
    child<QLineEdit>(&dialog, "stations")->setText("1-5");
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    auto* table = child<QTableWidget>(&dialog, "found");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(progress->text(), "5 / 5");

    child<QLineEdit>(&dialog, "stations")->setText("1-247");
    // Counts from this call and not from the fixture's start, as the first scan has already sent
    // its requests.
    line.holdFrom(0);  // the new scan's first probe
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    EXPECT_EQ(table->rowCount(), 0) << "the last scan's modules are gone";
    EXPECT_TRUE(dialog.found().empty());
    // The total is one rate, one parity and one number of stop bits over 247 stations, and a probe
    // is counted when it ends, not when it is sent.
    EXPECT_EQ(progress->text(), "0 / 247") << "the first probe is on the line";
    // Ends the held scan, so that the dialog is idle when the fixture is destroyed.
    click(&dialog, "cancel");
    line.release();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
}

TEST_F(ScanDialogTest, WithThePortClosedItSaysSoAndKeepsNoModulesFoundOnIt) {
    line.bus.add(3);
    child<QLineEdit>(&dialog, "stations")->setText("1-5");
    auto* table = child<QTableWidget>(&dialog, "found");
    // Three ways in which the dialog can come to notice that the port has closed since its last
    // scan; each must clear the old results.
    const struct {
        const char* how;
        std::function<void()> comeBack;
    } cases[] = {
        {"shown again",
         [&] {
             dialog.hide();
             dialog.show();
         }},
        {"使用 pressed", [&] { click(&dialog, "use"); }},
        {"a scan started", [&] { click(&dialog, "start"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // With no reason set the line is available again, so each round starts with a scan that
        // finds the module and gives the dialog something to clear.
        line.why.reset();
        click(&dialog, "start");
        EXPECT_EQ(child<QLabel>(&dialog, "port")->text(), "COM3 (/dev/ttyUSB0)");
        ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
        ASSERT_EQ(table->rowCount(), 1);
        ASSERT_TRUE(child<QPushButton>(&dialog, "use")->isEnabled());

        // From here the line reports itself unavailable. The dialog is not told, and finds out
        // when it is next used.
        line.why = "串口未打开";
        c.comeBack();
        EXPECT_EQ(status(&dialog), QStringLiteral("串口未打开"));
        EXPECT_EQ(child<QLabel>(&dialog, "port")->text(), QStringLiteral("—")) << "no port named";
        EXPECT_EQ(table->rowCount(), 0);
        EXPECT_FALSE(child<QProgressBar>(&dialog, "progress")->isTextVisible());
        EXPECT_FALSE(child<QPushButton>(&dialog, "use")->isEnabled());
    }
    EXPECT_TRUE(line.used.empty());
    snapshot(&dialog, "scan-port-closed");
}
