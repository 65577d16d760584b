// The trend's plot as drawn on the offscreen platform: curves in their pixel columns with gaps where a
// value is missing, hidden curves, the value axis fitted to what is shown, following the latest sample,
// zoom around the mouse, pan, pause and the cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <set>

#include "tools/TrendPlot.h"

using namespace tools;

namespace {
// No values and a default module: the plot tests set the curves they need.
TrendSample SampleAt(std::int64_t ms) {
    return {std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), {}, {}};
}

class TrendPlotDrawing : public testing::Test {
  protected:
    // The plot is built on the series, so the series has to be declared before it and outlive it.
    TrendPlotDrawing() : plot(series) {
        // A fixed size, since the tests count in pixels.
        plot.resize(500, 260);
        plot.show();
    }
    // One sample a second from `fromS` to `toS` seconds: values(curve, second) or nothing.
    template <typename Values>
    void fill(int fromS, int toS, Values values) {
        // `toS` itself is left out: fill(0, 60) ends with the sample at 59000 ms. Later calls go
        // on from there, so that the times keep rising.
        for (int s = fromS; s < toS; ++s) {
            TrendSample sample = SampleAt(s * 1000LL);
            for (int curve = 0; curve < TrendCurves; ++curve) sample.celsius[curve] = values(curve, s);
            series.append(sample);
        }
        plot.seriesChanged();
    }
    // RGB32 has no alpha, so pixels can be compared with opaque colours for equality.
    QImage image() { return plot.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect area() const { return plot.plotArea(); }
    // The pixel column of time `ms` in the view.
    int xOf(std::int64_t ms) const {
        // Reads the view and the area at the time of the call, so use it after setView. In an area
        // 400 pixels wide showing {0, 100000}, 39000 ms falls 39000 * 400 / 100000 = 156 columns
        // from the left edge.
        const TrendRange view = plot.view();
        return area().left() + static_cast<int>(std::floor(static_cast<double>(ms - view.from) *
                                                           area().width() / view.span()));
    }
    // The columns and the rows of the plot area that hold pixels of `colour`.
    std::set<int> columnsOf(const QImage& picture, QColor colour) const {
        // Counts exact matches: a pixel blended with the background by smoothing is not one of the
        // curve's.
        std::set<int> columns;
        for (int x = area().left(); x <= area().right(); ++x)
            for (int y = area().top(); y <= area().bottom(); ++y)
                if (picture.pixelColor(x, y) == colour) columns.insert(x);
        return columns;
    }
    std::set<int> rowsOf(const QImage& picture, QColor colour) const {
        // The set is sorted and rows count downwards, so its first element is the topmost row of
        // the curve and its last the lowest.
        std::set<int> rows;
        for (int x = area().left(); x <= area().right(); ++x)
            for (int y = area().top(); y <= area().bottom(); ++y)
                if (picture.pixelColor(x, y) == colour) rows.insert(y);
        return rows;
    }
    void wheel(int x, int notches) {
        // Qt reports 120 units for one notch of a usual wheel; positive turns zoom in here,
        // negative ones out.
        const QPointF at(x, area().center().y());
        QWheelEvent event(at, plot.mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &event);
    }
    void mouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // `button` is the one that caused the event and `buttons` those held down. A move has no
        // causing button, so `buttons` alone tells a drag from hovering.
        const QPointF at(x, area().center().y());
        QMouseEvent event(type, at, plot.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&plot, &event);
    }

    TrendSeries series;
    TrendPlot plot;
};

std::optional<double> Steady(int curve, int) {
    return curve == 0 ? std::optional<double>(20.0) : std::nullopt;
}
}  // namespace

TEST_F(TrendPlotDrawing, DrawsACurveInTheColumnsOfItsSamplesWithAGapWhereValuesAreMissing) {
    // Seconds 40 to 49 are missing. The values go up and down between 20 and 26, so the curve is
    // no flat line.
    fill(0, 100, [](int curve, int s) -> std::optional<double> {
        if (curve != 0 || (s >= 40 && s < 50)) return std::nullopt;
        return 20.0 + (s % 7);
    });
    plot.setView({0, 100000});
    const std::set<int> drawn = columnsOf(image(), TrendPlot::colour(0));
    // 39 and 50 are the last value before the gap and the first after it.
    for (int s : {0, 20, 39, 50, 75, 99}) EXPECT_TRUE(drawn.count(xOf(s * 1000))) << "second " << s;
    // Both ends are excluded, as the columns of 39 s and 50 s hold values themselves.
    for (int x = xOf(39000) + 1; x < xOf(50000); ++x) EXPECT_FALSE(drawn.count(x)) << "column " << x;
    EXPECT_FALSE(drawn.count(xOf(99000) + 1)) << "nothing after the last sample";
}

TEST_F(TrendPlotDrawing, ALoneValueBetweenMissingOnesIsDrawnAsAPoint) {
    // One value has no neighbour to draw a line to; without a point of its own it would vanish
    // from the plot.
    fill(0, 30, [](int curve, int s) -> std::optional<double> {
        return curve == 0 && s == 15 ? std::optional<double>(20.0) : std::nullopt;
    });
    plot.setView({0, 30000});
    EXPECT_EQ(columnsOf(image(), TrendPlot::colour(0)), std::set<int>{xOf(15000)});
}

TEST_F(TrendPlotDrawing, AHiddenCurveIsNotDrawnAndTheOthersAre) {
    // Each curve has a band of its own, 10 to 14 for curve 1 and 20 to 24 for curve 2, so none can
    // cover another and pass for a hidden one.
    fill(0, 60, [](int curve, int s) { return std::optional<double>(10.0 * curve + s % 5); });
    plot.setCurveShown(1, false);
    const QImage picture = image();
    EXPECT_TRUE(columnsOf(picture, TrendPlot::colour(1)).empty());
    for (int curve : {0, 2, 8}) EXPECT_FALSE(columnsOf(picture, TrendPlot::colour(curve)).empty()) << curve;
    plot.setCurveShown(1, true);
    EXPECT_FALSE(columnsOf(image(), TrendPlot::colour(1)).empty());
}

TEST_F(TrendPlotDrawing, TheValueAxisFitsTheValuesInView) {
    // 0 to 100 °C over 100 s; the last ten seconds hold 90 to 99 only.
    fill(0, 100, [](int curve, int s) { return curve == 0 ? std::optional<double>(s) : std::nullopt; });
    plot.setView({0, 100000});
    const std::set<int> whole = rowsOf(image(), TrendPlot::colour(0));
    // The picture has to be taken after the view is set, as the value axis depends on the view.
    plot.setView({90000, 100000});
    const std::set<int> end = rowsOf(image(), TrendPlot::colour(0));
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(end.empty());
    EXPECT_GT(*whole.rbegin() - *whole.begin(), area().height() * 3 / 4);
    // On an axis still fitted to 0 to 99, these values would span about a tenth of the height.
    EXPECT_GT(*end.rbegin() - *end.begin(), area().height() * 3 / 4)
        << "stretched to the ten degrees in view";
}

TEST_F(TrendPlotDrawing, AHigherValueIsDrawnHigher) {
    // Constant values give flat curves, each in a single row; the size checks below make sure of
    // that before the first rows are compared.
    fill(0, 60, [](int curve, int) -> std::optional<double> {
        if (curve > 1) return std::nullopt;
        return curve == 0 ? 10.0 : 30.0;
    });
    const QImage picture = image();
    ASSERT_EQ(rowsOf(picture, TrendPlot::colour(0)).size(), 1u);
    ASSERT_EQ(rowsOf(picture, TrendPlot::colour(1)).size(), 1u);
    // Less means higher up, since rows count from the top.
    EXPECT_LT(*rowsOf(picture, TrendPlot::colour(1)).begin(), *rowsOf(picture, TrendPlot::colour(0)).begin());
}

TEST_F(TrendPlotDrawing, FollowsTheLatestSampleUntilZoomedOrPanned) {
    fill(0, 60, Steady);
    EXPECT_TRUE(plot.following());
    // The latest sample is at 59000 ms and the range's end lies outside it, so the view ends 1 ms
    // later to take that sample in. It starts at the first sample while the data are shorter than
    // the default span.
    EXPECT_EQ(plot.view(), (TrendRange{0, 59001})) << "a minute fills the plot";
    // Now the data are longer than the default span, so the view keeps that length and moves along
    // with its end.
    fill(60, 1000, Steady);
    EXPECT_EQ(plot.view(), (TrendRange{999001 - TrendPlot::DefaultSpanMs, 999001}));
    fill(1000, 1010, Steady);
    EXPECT_EQ(plot.view().to, 1009001);

    wheel(area().center().x(), 1);
    EXPECT_FALSE(plot.following());
    const TrendRange zoomed = plot.view();
    // Ten more samples would have moved a following view to 1019001.
    fill(1010, 1020, Steady);
    EXPECT_EQ(plot.view(), zoomed) << "stays where the user put it";

    // Going back to following moves the view to the latest sample but keeps the length the user
    // zoomed to.
    plot.setFollowing(true);
    EXPECT_EQ(plot.view().to, 1019001);
    EXPECT_EQ(plot.view().span(), zoomed.span());
}

TEST_F(TrendPlotDrawing, TheWheelZoomsAroundTheTimeUnderTheMouse) {
    fill(0, 600, Steady);
    plot.setView({0, 600000});
    // A quarter across and not the middle: a zoom that ignored the mouse and kept the centre would
    // pass in the middle.
    const int x = area().left() + area().width() / 4;
    // The reverse of xOf, read from the current view at each call, so it gives the time that
    // stands under the same pixel before and after a zoom.
    const auto timeUnder = [&] {
        const TrendRange view = plot.view();
        return view.from + (x - area().left()) * view.span() / area().width();
    };
    const std::int64_t before = timeUnder();
    wheel(x, 2);
    // Each notch multiplies the span by 0.8: 600000, 480000, 384000, which is 0.64 of the start.
    EXPECT_NEAR(plot.view().span(), 600000 * 0.64, 1);
    // One column's worth of time is the tolerance, as a pixel cannot say more.
    EXPECT_NEAR(timeUnder(), before, plot.view().span() / area().width());
    wheel(x, -2);
    // Two notches back divide by 0.64 again; the 2 ms leave room for rounding to whole
    // milliseconds at the steps.
    EXPECT_NEAR(plot.view().span(), 600000, 2);
    EXPECT_NEAR(timeUnder(), before, plot.view().span() / area().width());
}

TEST_F(TrendPlotDrawing, ADragPansTheTimeAxis) {
    fill(0, 600, Steady);
    plot.setView({0, 600000});
    const int x = area().center().x();
    mouse(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
    // Dragging to the left pulls the plot along, so the view moves to later times by as much as
    // 100 columns hold.
    mouse(QEvent::MouseMove, x - 100, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x - 100, Qt::LeftButton, Qt::NoButton);
    const std::int64_t shift = 100LL * 600000 / area().width();
    EXPECT_NEAR(plot.view().from, shift, 1);
    EXPECT_NEAR(plot.view().to, 600000 + shift, 1);
    mouse(QEvent::MouseMove, x - 200, Qt::NoButton, Qt::NoButton);
    EXPECT_NEAR(plot.view().from, shift, 1) << "a move without the button only moves the cursor";
}

TEST_F(TrendPlotDrawing, PausedItShowsOnlyWhatHadComeAndStaysWhereItIs) {
    fill(0, 60, Steady);
    plot.setPaused(true);
    const TrendRange frozen = plot.view();
    // These come while paused: neither the view nor the picture may take them up, though the
    // series has them.
    fill(60, 120, Steady);
    EXPECT_EQ(plot.view(), frozen);
    EXPECT_TRUE(plot.following()) << "follows again when it goes on";

    // A view with room for the later samples, so that their absence is due to the pause and not to
    // where the view ends.
    plot.setView({0, 120000});
    std::set<int> drawn = columnsOf(image(), TrendPlot::colour(0));
    EXPECT_TRUE(drawn.count(xOf(59000)));
    EXPECT_FALSE(drawn.count(xOf(90000))) << "a sample that came while paused";

    plot.setPaused(false);
    // No new sample is needed: ending the pause is enough to bring in those that came meanwhile.
    drawn = columnsOf(image(), TrendPlot::colour(0));
    EXPECT_TRUE(drawn.count(xOf(90000)));
}

TEST_F(TrendPlotDrawing, TheCursorStandsAtTheSampleNearestTheMouse) {
    // A sample every ten seconds.
    for (int s = 0; s <= 100; s += 10) {
        TrendSample sample = SampleAt(s * 1000LL);
        sample.celsius[0] = 20.0;
        series.append(sample);
    }
    plot.seriesChanged();
    plot.setView({0, 101000});
    const QColor cursor(0x60, 0x60, 0x60);
    // Also shows that nothing else in the plot area has this grey, which the checks below rely on.
    EXPECT_TRUE(columnsOf(image(), cursor).empty()) << "no cursor without the mouse";

    // 43 s lies 3 s after the sample at 40 s and 7 s before the one at 50 s.
    mouse(QEvent::MouseMove, xOf(43000), Qt::NoButton, Qt::NoButton);
    const std::set<int> line = columnsOf(image(), cursor);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(*line.begin(), xOf(40000));

    // Sent by hand, as no real mouse leaves the widget here.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plot, &leave);
    EXPECT_TRUE(columnsOf(image(), cursor).empty());
}

TEST_F(TrendPlotDrawing, TheCursorsReadOutHidesTheCurvesBehindIt) {
    fill(0, 120, [](int curve, int s) {
        // Swings between 20 and 30 every second, so the curve fills the plot densely and some of
        // it lies behind the read-out wherever that is placed.
        return curve == 1 ? std::optional<double>(s % 2 ? 30.0 : 20.0) : std::nullopt;
    });
    plot.setView({0, 120000});
    const QImage without = image();
    mouse(QEvent::MouseMove, xOf(30000), Qt::NoButton, Qt::NoButton);
    const QImage with = image();
    // Counts the pixels that had the curve's colour without the cursor and are plain white with
    // it.
    int hidden = 0;
    for (int x = area().left(); x <= area().right(); ++x)
        for (int y = area().top(); y <= area().bottom(); ++y)
            hidden += without.pixelColor(x, y) == TrendPlot::colour(1) && with.pixelColor(x, y) == Qt::white;
    EXPECT_GT(hidden, 20) << "an opaque box: the curve does not show through it";
}
