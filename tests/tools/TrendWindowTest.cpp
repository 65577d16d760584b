// The trend window on a fake source: what its controls ask of the source, what it shows of the source's
// samples, counts and stops, its CSV log, and a rendering of it for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

#include "tools/FakeTrendSource.h"
#include "tools/TrendLegend.h"
#include "tools/TrendPlot.h"
#include "tools/TrendWindow.h"

using namespace tools;

namespace {
// A fixed base time in milliseconds since the epoch. Tests add offsets to it, such as + 1000 for
// the next second, so no result depends on the clock of the machine.
constexpr std::int64_t SomeMs = 1700000000000;

const TrendModule Station1{"COM1", 1, {}};  // the fake source's module at first

// Curves left out of the list come out as empty optionals: {10.0} is a sample with a value on
// curve 0 and gaps on the rest. Without a module the sample counts as read from Station1, so a
// test passes one only to show a change of module.
TrendSample SampleAt(std::int64_t ms, std::array<std::optional<double>, TrendCurves> celsius = {},
                     const TrendModule& module = Station1) {
    return {std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), celsius, module};
}

// Each test gets a fresh fake source, temporary folder and shown window. The order of the members
// matters: chosenPath is built from dir, and window comes last because it works on source and
// reads chosenPath, so it is also destroyed first, while both still exist. Tests drive the window
// from two sides, by clicking its widgets and by raising the source's events, and then read
// labels, legend and fake.
class TrendWindowTest : public testing::Test {
  protected:
    // The window gets a callback in place of a file dialog. It captures this and reads chosenPath
    // when it is called, so a test may change the path after the window is built and before it
    // clicks logStart.
    TrendWindowTest() : window(source, nullptr, [this] { return chosenPath; }) {
        window.show();
        QApplication::processEvents();
    }
    template <typename T>
    T* find(const char* name) const {
        // The lookup needs both the object name and the widget type to match, so renaming a
        // control in the window or changing its class means changing the tests too.
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // QPushButton::click() runs the connected slots before it returns, so results can be checked
    // on the next line. On a disabled button it does nothing.
    void click(const char* name) { find<QPushButton>(name)->click(); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    TrendLegend* legend() const { return find<TrendLegend>("legend"); }
    // The legend has one row per curve and one column per figure.
    QString figure(int curve, int column) const { return legend()->item(curve, column)->text(); }
    // Reads through a handle of its own, so it sees only what has really reached the file. A file
    // that cannot be opened gives the same empty result as an empty file.
    QByteArray logContents() const {
        QFile file(chosenPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FakeTrendSource source;
    QTemporaryDir dir;
    QString chosenPath = dir.filePath("trend.csv");
    TrendWindow window;
};
}  // namespace

TEST_F(TrendWindowTest, StartsAtTheIntervalSetAndStops) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("连续读取与趋势"));
    struct {
        double seconds;
        client::Milliseconds expected;
    } const cases[] = {{1.0, client::Milliseconds(1000)},
                       {0.1, client::Milliseconds(100)},
                       {2.5, client::Milliseconds(2500)},
                       {0.05, client::Milliseconds(100)}};  // the shortest is 100 ms
    auto* interval = find<QDoubleSpinBox>("interval");
    EXPECT_EQ(interval->value(), 1.0) << "1 s at first";
    for (const auto& c : cases) {
        interval->setValue(c.seconds);
        click("start");
        // back() on an empty vector is undefined, so the test ends here if the click started
        // nothing.
        ASSERT_FALSE(source.starts.empty());
        EXPECT_EQ(source.starts.back(), c.expected) << c.seconds;
        EXPECT_FALSE(find<QPushButton>("start")->isEnabled());
        EXPECT_TRUE(find<QPushButton>("stop")->isEnabled());
        EXPECT_FALSE(interval->isEnabled()) << "fixed while polling";
        click("stop");
        EXPECT_FALSE(source.isRunning);
        EXPECT_TRUE(find<QPushButton>("start")->isEnabled());
        EXPECT_FALSE(find<QPushButton>("stop")->isEnabled());
        EXPECT_TRUE(interval->isEnabled());
    }
    // Four rounds give four starts and four stops: no click reached the source twice, and setting
    // the interval started nothing by itself.
    EXPECT_EQ(source.starts.size(), 4u);
    EXPECT_EQ(source.stops, 4);
}

TEST_F(TrendWindowTest, OffersNoShorterIntervalThanTheLineHolds) {
    // The fixture has already shown the window, so a change in the fake is not seen until the
    // window is hidden and shown again. Other tests that alter the source before starting do the
    // same.
    source.shortest = client::Milliseconds(600);
    window.hide();
    window.show();
    auto* interval = find<QDoubleSpinBox>("interval");
    EXPECT_EQ(interval->minimum(), 0.6);
    EXPECT_TRUE(interval->toolTip().contains("0.6 s"));
    // The spin box clamps to its minimum: 0.1 becomes 0.6, and the start asks for 600 ms.
    interval->setValue(0.1);
    click("start");
    ASSERT_FALSE(source.starts.empty());
    EXPECT_EQ(source.starts.back(), client::Milliseconds(600));
}

TEST_F(TrendWindowTest, TheTitleAndTheStatusLineNameTheModuleAndTheRateReached) {
    // Station, speed and parity all differ from Station1, whose empty line settings read as 9600
    // 8N1, so a text still built from the old module would fail.
    source.next = TrendModule{"COM4", 9, {19200, client::Parity::Even}};
    window.hide();
    window.show();
    EXPECT_EQ(text("state"), QStringLiteral("就绪：将读取 COM4 站地址 9 (19200 8E1)"));
    click("start");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("连续读取与趋势 — COM4 站地址 9 (19200 8E1)"));
    const QString reading = QStringLiteral("正在读取 COM4 站地址 9 (19200 8E1)，每 1.0 s 一次");
    EXPECT_EQ(text("state"), reading);
    source.OnCounts.raise(TrendCounts{.samples = 10});
    EXPECT_EQ(text("state"), reading) << "every beat held";
    // The average spreads all beats over the samples obtained: 10 samples and 5 skipped beats are
    // 15 beats of 1.0 s, and 15 / 10 gives 1.5 s. With nothing skipped the addition is left out,
    // as checked just above.
    source.OnCounts.raise(TrendCounts{.samples = 10, .skipped = 5});
    EXPECT_EQ(text("state"), reading + QStringLiteral("，实际平均每 1.5 s 一次"));
    click("stop");
    click("start");
    EXPECT_EQ(text("state"), reading) << "counts start again";
}

TEST_F(TrendWindowTest, AnotherModuleStartsANewSeriesAndSaysSo) {
    // Each case differs from Station1 in one respect only, to show that station number, port and
    // line settings each suffice to make it another module.
    const struct {
        const char* change;
        TrendModule to;
    } cases[] = {{"station", {"COM1", 5, {}}}, {"port", {"COM2", 1, {}}}, {"line", {"COM1", 1, {19200}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A source and window of its own for each case, since the steps below change the series
        // and the module. The empty path does no harm, as nothing is logged here.
        FakeTrendSource other;
        TrendWindow fresh(other, nullptr, [] { return QString(); });
        fresh.show();
        fresh.findChild<QPushButton*>("start")->click();
        other.OnSample.raise(SampleAt(SomeMs, {29.4}));
        // The change arrives with the sample itself, while polling goes on and source.next is
        // untouched. Had the old series been kept, the maximum would still be 29.4.
        other.OnSample.raise(SampleAt(SomeMs + 1000, {22.4}, c.to));
        const auto* shown = fresh.findChild<TrendLegend*>("legend");
        EXPECT_EQ(shown->item(0, TrendLegend::Max)->text(), "22.4") << "nothing of the other module";
        EXPECT_TRUE(fresh.windowTitle().endsWith(QString::fromStdString(Describe(c.to))));
        EXPECT_TRUE(fresh.findChild<QLabel*>("state")->text().endsWith(
            QStringLiteral("；新的曲线，COM1 站地址 1 (9600 8N1) 的曲线已清除")));

        fresh.findChild<QPushButton*>("stop")->click();
        // The series now belongs to the case's module, so starting on Station1 clears it at the
        // start, before any sample comes. The second restart below stays on Station1 and must keep
        // the 20.0.
        other.next = Station1;
        fresh.findChild<QPushButton*>("start")->click();
        EXPECT_EQ(shown->item(0, TrendLegend::Max)->text(), "—") << "started again on the first module";
        other.OnSample.raise(SampleAt(SomeMs + 2000, {20.0}));
        fresh.findChild<QPushButton*>("stop")->click();
        fresh.findChild<QPushButton*>("start")->click();
        EXPECT_EQ(shown->item(0, TrendLegend::Max)->text(), "20.0") << "the same module's series goes on";
        EXPECT_FALSE(fresh.findChild<QLabel*>("state")->text().contains(QStringLiteral("已清除")));
    }
}

TEST_F(TrendWindowTest, AnUnavailableSourceSaysWhyAndDoesNotStart) {
    // A reason in why makes the source unavailable, and an empty optional makes it available
    // again.
    source.why = "串口未打开";
    window.hide();
    window.show();
    EXPECT_TRUE(text("state").contains(QStringLiteral("串口未打开")));
    click("start");
    EXPECT_TRUE(source.starts.empty());
    // Start stays enabled after the refusal, so the user can try again once the cause is gone.
    EXPECT_TRUE(find<QPushButton>("start")->isEnabled());
    EXPECT_TRUE(text("state").contains(QStringLiteral("无法开始：串口未打开")));

    // There is no hide and show this time: the click on start must ask the source afresh rather
    // than rely on the earlier answer.
    source.why.reset();
    click("start");
    EXPECT_EQ(source.starts.size(), 1u);
    EXPECT_FALSE(text("state").contains(QStringLiteral("串口未打开")));
}

TEST_F(TrendWindowTest, ShowsTheCountsOfThePolling) {
    EXPECT_EQ(text("counts"), QStringLiteral("样本 0　超时 0　错误回复 0　跳过 0"));
    // Four different numbers, so that two counts swapped in the label would show.
    source.OnCounts.raise(TrendCounts{57, 3, 2, 1});
    EXPECT_EQ(text("counts"), QStringLiteral("样本 57　超时 3　错误回复 2　跳过 1"));
}

TEST_F(TrendWindowTest, AStopOfTheSourceItselfReturnsTheButtonsAndSaysWhy) {
    click("start");
    // The fake is put into its stopped state before OnStopped is raised, because the window reacts
    // during the raise and its text must already contain the reason.
    source.isRunning = false;
    source.why = "串口未打开";
    source.OnStopped.raise();
    EXPECT_TRUE(find<QPushButton>("start")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("stop")->isEnabled());
    EXPECT_TRUE(find<QDoubleSpinBox>("interval")->isEnabled());
    EXPECT_EQ(text("state"), QStringLiteral("已停止：串口未打开"));
    EXPECT_EQ(source.stops, 0) << "nothing to stop";
}

TEST_F(TrendWindowTest, TheLegendShowsEachCurvesFigures) {
    // Curve 0 gets 20.0 and 22.6, mean 21.3. Curve 1 has a value only in the first sample, so its
    // live figure is a dash while minimum, maximum and mean stay at 5.5. Curve 2 never has a value
    // and shows dashes throughout. Curve 8 is the last row, with mean 31.2.
    source.OnSample.raise(SampleAt(SomeMs, {20.0, 5.5, std::nullopt, {}, {}, {}, {}, {}, 31.0}));
    source.OnSample.raise(
        SampleAt(SomeMs + 1000, {22.6, std::nullopt, std::nullopt, {}, {}, {}, {}, {}, 31.4}));
    struct {
        int curve;
        const char *live, *min, *max, *mean;
    } const rows[] = {{0, "22.6", "20.0", "22.6", "21.3"},
                      {1, "—", "5.5", "5.5", "5.5"},
                      {2, "—", "—", "—", "—"},
                      {8, "31.4", "31.0", "31.4", "31.2"}};
    for (const auto& row : rows) {
        EXPECT_EQ(figure(row.curve, TrendLegend::Live), QString::fromUtf8(row.live)) << row.curve;
        EXPECT_EQ(figure(row.curve, TrendLegend::Min), QString::fromUtf8(row.min)) << row.curve;
        EXPECT_EQ(figure(row.curve, TrendLegend::Max), QString::fromUtf8(row.max)) << row.curve;
        EXPECT_EQ(figure(row.curve, TrendLegend::Mean), QString::fromUtf8(row.mean)) << row.curve;
    }
    EXPECT_EQ(legend()->item(8, TrendLegend::Name)->text(), QStringLiteral("模块温度"));

    // Clearing drops the figures at once, without waiting for another sample.
    click("clear");
    EXPECT_EQ(figure(0, TrendLegend::Max), QStringLiteral("—"));
}

TEST_F(TrendWindowTest, ACurveUntickedInTheLegendIsHidden) {
    // Three flat curves at different levels, so none is drawn over another and a missing colour
    // can only mean a hidden curve. Samples are shown without a start, since the window listens to
    // the source all the time.
    for (int s = 0; s < 30; ++s) source.OnSample.raise(SampleAt(SomeMs + s * 1000, {10.0, 20.0, 30.0}));
    legend()->item(1, TrendLegend::Name)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(window.plot()->curveShown(1));
    EXPECT_TRUE(window.plot()->curveShown(0));
    // Only the plot is grabbed, so curve colours in the legend cannot be counted. RGB32 has no
    // alpha, which lets pixels be compared directly with the opaque curve colours.
    const QImage picture = window.plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int ofCurve0 = 0, ofCurve1 = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            ofCurve0 += picture.pixelColor(x, y) == TrendPlot::colour(0);
            ofCurve1 += picture.pixelColor(x, y) == TrendPlot::colour(1);
        }
    EXPECT_GT(ofCurve0, 0);
    EXPECT_EQ(ofCurve1, 0);
    legend()->item(1, TrendLegend::Name)->setCheckState(Qt::Checked);
    EXPECT_TRUE(window.plot()->curveShown(1));
}

TEST_F(TrendWindowTest, NoLineJoinsTwoRuns) {
    click("start");
    source.OnSample.raise(SampleAt(SomeMs, {10.0}));
    click("stop");
    click("start");
    // The value is the same as in the first run, so a joining line would run level across the
    // whole plot and colour nearly every column.
    source.OnSample.raise(SampleAt(SomeMs + 100000, {10.0}));
    TrendPlot* plot = window.plot();
    // The view ends 1 ms after the second sample, so both points lie inside it at its two edges.
    plot->setView({SomeMs, SomeMs + 100001});
    const QImage picture = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = plot->plotArea();
    // Counts the pixel columns that contain the curve's colour. The break counts a column once
    // however many of its pixels match, so each lone point adds one.
    int columns = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (picture.pixelColor(x, y) == TrendPlot::colour(0)) {
                ++columns;
                break;
            }
    EXPECT_EQ(columns, 2) << "two points, no line between";
}

TEST_F(TrendWindowTest, TheMonitorCheckboxIsOffAtFirstAndPassedOn) {
    auto* monitored = find<QCheckBox>("monitored");
    EXPECT_EQ(monitored->text(), QStringLiteral("在监视窗口显示"));
    EXPECT_FALSE(monitored->isChecked());
    // The window reports the initial state to the source once, without a click, so the source need
    // not assume a default.
    EXPECT_EQ(source.monitored, std::vector<bool>{false});
    monitored->click();
    monitored->click();
    EXPECT_EQ(source.monitored, (std::vector<bool>{false, true, false}));
}

TEST_F(TrendWindowTest, LogsEverySampleToTheFileAtOnce) {
    click("logStart");
    EXPECT_FALSE(find<QPushButton>("logStart")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("logStop")->isEnabled());
    EXPECT_TRUE(text("logState").contains("trend.csv"));
    // A missing value between two present ones, so the logged line includes a gap.
    const TrendSample first = SampleAt(SomeMs, {20.0, std::nullopt, 21.5});
    const TrendSample second = SampleAt(SomeMs + 1000, {20.1});
    source.OnSample.raise(first);
    // The file begins with the UTF-8 byte order mark, then the header, then one line per sample.
    // Finding the line here means it was flushed right after the sample, not left in a buffer
    // until the log closes.
    EXPECT_EQ(logContents(),
              "\xEF\xBB\xBF" + (TrendCsvLog::header() + "\n" + TrendCsvLog::line(first) + "\n").toUtf8())
        << "read while the window still holds the file";
    click("pause");
    source.OnSample.raise(second);
    EXPECT_TRUE(logContents().endsWith((TrendCsvLog::line(second) + "\n").toUtf8()))
        << "paused, it still logs";

    click("logStop");
    source.OnSample.raise(SampleAt(SomeMs + 2000, {20.2}));
    // Three line ends are the header and two samples; the sample raised after logStop must add
    // none.
    EXPECT_EQ(logContents().count('\n'), 3);
    EXPECT_TRUE(find<QPushButton>("logStart")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("logStop")->isEnabled());
}

TEST_F(TrendWindowTest, SaysWhenTheFileCannotBeOpened) {
    // QFile does not create missing folders, so opening fails. The message names the file without
    // its path.
    chosenPath = dir.filePath("no such folder/trend.csv");
    click("logStart");
    EXPECT_TRUE(text("logState").startsWith(QStringLiteral("无法打开 trend.csv")));
    EXPECT_TRUE(find<QPushButton>("logStart")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("logStop")->isEnabled());
    source.OnSample.raise(SampleAt(SomeMs, {20.0}));
    EXPECT_EQ(figure(0, TrendLegend::Live), QStringLiteral("20.0")) << "the samples are still shown";
}

TEST_F(TrendWindowTest, SaysWhenALineCannotBeWrittenAndStopsLogging) {
    // /dev/full is a Linux device that can be opened but refuses writes as if the disk were full.
    // The failure therefore comes at logStart, before any sample, and is reported with the same
    // words as a failed opening.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    chosenPath = "/dev/full";
    click("logStart");
    EXPECT_TRUE(text("logState").startsWith(QStringLiteral("无法打开 full")));
    EXPECT_TRUE(find<QPushButton>("logStart")->isEnabled());
}

TEST_F(TrendWindowTest, NoFileChosenLeavesTheLogAsItWas) {
    // An empty path stands for a file choice that was cancelled: no error is shown and nothing
    // starts.
    chosenPath.clear();
    click("logStart");
    EXPECT_EQ(text("logState"), QStringLiteral("未记录"));
    EXPECT_TRUE(find<QPushButton>("logStart")->isEnabled());
}

TEST_F(TrendWindowTest, ClosingStopsThePollingAndTheLog) {
    click("start");
    click("logStart");
    window.close();
    EXPECT_EQ(source.stops, 1);
    EXPECT_TRUE(find<QPushButton>("logStart")->isEnabled());
    // Raised after the close to show that the log is really shut: the one line end counted below
    // belongs to the header.
    source.OnSample.raise(SampleAt(SomeMs, {20.0}));
    EXPECT_EQ(logContents().count('\n'), 1) << "the header only";
}

TEST_F(TrendWindowTest, PauseFreezesThePlotOnlyAndBecomesContinue) {
    EXPECT_EQ(find<QPushButton>("pause")->text(), QStringLiteral("暂停"));
    click("pause");
    EXPECT_TRUE(window.plot()->paused());
    EXPECT_EQ(find<QPushButton>("pause")->text(), QStringLiteral("继续"));
    // The legend's live figure must move on while the plot is paused.
    source.OnSample.raise(SampleAt(SomeMs, {20.0}));
    EXPECT_EQ(figure(0, TrendLegend::Live), QStringLiteral("20.0"));
    click("pause");
    EXPECT_FALSE(window.plot()->paused());
    EXPECT_EQ(find<QPushButton>("pause")->text(), QStringLiteral("暂停"));
}

TEST_F(TrendWindowTest, TheFollowButtonShowsAndSetsFollowing) {
    auto* follow = find<QPushButton>("follow");
    EXPECT_TRUE(follow->isChecked());
    // Setting a view by hand ends following, and the button must drop its check without being
    // clicked. Clicking it then turns following on again.
    window.plot()->setView({0, 60000});
    EXPECT_FALSE(follow->isChecked());
    follow->click();
    EXPECT_TRUE(window.plot()->following());
}

// A rendering kept for a look by eye in ${TMX_BINARY_DIR}/screenshots/trend.png: an hour of samples with
// a thermocouple that fails for a while, the cursor in the plot and a log running. Every control is as
// wide as its text and the legend shows all its rows and columns.
TEST_F(TrendWindowTest, Screenshot) {
    click("start");
    click("logStart");
    const std::int64_t start = SomeMs - 3600 * 1000;
    // One sample per second for an hour, the last one a second before SomeMs.
    for (int s = 0; s < 3600; ++s) {
        const double t = s / 60.0;  // minutes
        std::array<std::optional<double>, TrendCurves> celsius;
        celsius[0] = 25 + 60 * (1 - std::exp(-t / 8)) + 0.3 * std::sin(s * 0.7);
        celsius[1] = 48 + 4 * std::sin(t / 6) + 0.2 * std::sin(s * 1.3);
        celsius[2] = 33 + t * 0.05;
        // Curve 3 has no value from s = 1800 to 2400 inclusive, which leaves a gap of about ten
        // minutes in the picture.
        if (s < 1800 || s > 2400) celsius[3] = 70 - 30 * std::exp(-t / 15) + 0.5 * std::sin(s * 0.37);
        celsius[4] = 22.4 + 0.4 * std::sin(t / 3);
        celsius[5] = 18 + 0.2 * std::sin(s * 0.11);
        celsius[6] = 95 - 5 * std::exp(-t / 20);
        // A square wave: 30 for five minutes, then 27 for five.
        celsius[7] = 27 + (s % 600 < 300 ? 3 : 0);
        celsius[8] = 31 + 0.5 * (1 - std::exp(-t / 30));
        // Rounds to tenths: 33.0025 becomes 330.025, then 330, then 33.0. Empty values stay empty.
        for (auto& value : celsius)
            if (value) value = std::round(*value * 10) / 10;
        source.OnSample.raise(SampleAt(start + s * 1000LL, celsius));
    }
    source.OnCounts.raise(TrendCounts{3600, 2, 1, 0});
    TrendPlot* plot = window.plot();
    plot->setView({start, SomeMs});
    const QPointF at(plot->plotArea().left() + plot->plotArea().width() * 0.6, plot->plotArea().center().y());
    // The event is built by hand and sent straight to the plot, at 60 % of its width and half its
    // height, so the cursor is drawn without a real pointer.
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QApplication::processEvents();

    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Labels with word wrap are left out, because they may be narrower than their size hint
        // and still show their whole text on more lines.
        if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
            (qobject_cast<const QLabel*>(widget) && !static_cast<const QLabel*>(widget)->wordWrap())) {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
        }
    }
    EXPECT_FALSE(legend()->horizontalScrollBar()->isVisible());
    // Takes the height of row 0 for all rows, so it holds as long as the rows are equally high.
    EXPECT_GE(legend()->viewport()->height(), legend()->rowHeight(0) * TrendCurves);
    int columns = 0;
    for (int column = 0; column < legend()->columnCount(); ++column) columns += legend()->columnWidth(column);
    EXPECT_GE(legend()->viewport()->width(), columns);
    // The legend's geometry is relative to its parent, so the parent's position is added to get
    // window coordinates. That is right while the parent is a direct child of the window.
    EXPECT_TRUE(window.rect().contains(legend()->geometry().translated(legend()->parentWidget()->pos())));

    const QImage picture = window.grab().toImage();
    const QString out = qEnvironmentVariable("TMX_BINARY_DIR");
    // Without the variable no picture is saved, but the layout checks above have already run.
    if (out.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(out + "/screenshots"));
    EXPECT_TRUE(picture.save(out + "/screenshots/trend.png"));
}

// A rendering kept for a look by eye in ${TMX_BINARY_DIR}/screenshots/trend-start.png: the first 90 s of a
// run that fill the plot, paused, with beats skipped while a panel held the line.
TEST_F(TrendWindowTest, ScreenshotOfTheFirstMinutes) {
    find<QDoubleSpinBox>("interval")->setValue(0.5);
    click("start");
    for (int s = 0; s < 180; ++s) {
        const double t = s / 2.0;
        // Samples lie 500 ms apart, so the last is at 179 * 500 = 89500 ms, and the view expected
        // below ends 1 ms after it.
        source.OnSample.raise(SampleAt(
            SomeMs + s * 500LL, {25 + t / 3, 24 + 0.5 * std::sin(t / 5), 30.0, {}, {}, {}, {}, {}, 31.0}));
    }
    // 180 samples and 20 skipped make 200 beats of 0.5 s, so 100 s / 180 is 0.56 s, shown as 0.6.
    source.OnCounts.raise(TrendCounts{.samples = 180, .skipped = 20});
    click("pause");
    EXPECT_EQ(window.plot()->view(), (TrendRange{SomeMs, SomeMs + 179 * 500 + 1}))
        << "the 90 s fill the plot";
    EXPECT_EQ(find<QPushButton>("pause")->text(), QStringLiteral("继续"));
    EXPECT_TRUE(text("state").endsWith(QStringLiteral("实际平均每 0.6 s 一次")));
    QApplication::processEvents();  // the layout takes the longer texts

    const QString out = qEnvironmentVariable("TMX_BINARY_DIR");
    if (out.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(out + "/screenshots"));
    EXPECT_TRUE(window.grab().save(out + "/screenshots/trend-start.png"));
}
