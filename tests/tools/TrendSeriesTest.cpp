// The trend's samples: each curve's statistics, the sample nearest a time, and the min/max per pixel
// column with the gaps where values are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>

#include "tools/TrendSeries.h"

using namespace tools;

namespace {
// Has to be tested with isnan, as NaN is not equal even to itself.
constexpr double Gap = NAN;  // a missing value in the tables below

// Fills the first curve alone; the others stay without a value.
TrendSample SampleAt(std::int64_t ms, double ch1) {
    TrendSample sample{std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), {}, {}};
    if (!std::isnan(ch1)) sample.celsius[0] = ch1;
    return sample;
}

struct Point {
    std::int64_t ms;
    double ch1;
};

// Appends in the order given and does not sort, so a test can also feed times that go back.
TrendSeries SeriesOf(const std::vector<Point>& points) {
    TrendSeries series;
    for (const Point& point : points) series.append(SampleAt(point.ms, point.ch1));
    return series;
}

// Takes a float, as the series holds its values in that precision: the stream's six digits print
// 40.5 as "40.5" and not with the tail of a rounded binary number.
std::string Number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A trace as text: "." an empty column, "3" or "2..9" the values of one, "/" before it when a line runs
// into it from the previous value; "(7)" before the columns for `before`, after them for `after`.
std::string Describe(const TrendTrace& trace) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "literal" + std::string.
    std::string text;
    // Puts a space between entries but none inside one, so the pieces of a single call stay
    // together, as in "/2..3".
    const auto add = [&](std::initializer_list<std::string> pieces) {
        if (!text.empty()) text.push_back(' ');
        for (const std::string& piece : pieces) text.append(piece);
    };
    // The value before the range comes first and the one after it last, so the text reads in the
    // order of time.
    if (trace.before) add({"(", Number(trace.before->value), ")"});
    for (const TrendColumn& column : trace.columns) {
        // Its values mean nothing when it is empty, so nothing more of it is looked at.
        if (column.empty) {
            add({"."});
            continue;
        }
        const std::string joined = column.joined ? "/" : "";
        // One value, or several equal ones; the text does not tell these apart.
        if (column.min == column.max)
            add({joined, Number(column.min)});
        else
            add({joined, Number(column.min), "..", Number(column.max)});
    }
    if (trace.after) add({"(", Number(trace.after->value), ")"});
    return text;
}

// One trace of the first curve: the points put in, the range and number of columns asked for, and
// the text Describe should give.
struct DecimationCase {
    const char* what;
    std::vector<Point> points;
    TrendRange range;
    int width;
    std::string expected;
};

// A range of 0 to 400 in 4 columns has 100 ms in each: 99 falls in the first and 100 in the
// second. Where the width does not divide evenly, as with 10 ms in 3 columns, the borders lie at
// 3.33 and 6.67, so 3 is in the first, 4 and 6 in the second and 7 in the third. The range's end
// is outside it: a sample at 400 becomes the value after. One missing value between two others is
// enough to take away the "/", even if no column is left empty by it.
const DecimationCase DecimationCases[] = {
    {"one sample per column", {{0, 1}, {100, 2}, {200, 3}, {300, 4}}, {0, 400}, 4, "1 /2 /3 /4"},
    {"many per column: their min and max",
     {{0, 5}, {50, 2}, {99, 9}, {100, 4}, {150, 6}},
     {0, 400},
     4,
     "2..9 /4..6 . ."},
    {"empty columns between are crossed by the line", {{0, 1}, {300, 4}}, {0, 400}, 4, "1 . . /4"},
    {"a column holds from its start up to the next one's",
     {{3, 1}, {4, 2}, {6, 3}, {7, 4}},
     {0, 10},
     3,
     "1 /2..3 /4"},
    {"samples just outside the range are joined to it",
     {{-100, 7}, {50, 1}, {450, 9}},
     {0, 400},
     4,
     "(7) /1 . . . (9)"},
    {"a range between two samples is crossed", {{-100, 7}, {500, 9}}, {0, 400}, 4, "(7) . . . . (9)"},
    {"a range that begins before the data", {{200, 1}, {300, 2}}, {0, 400}, 4, ". . 1 /2"},
    {"a range that ends after the data", {{0, 1}, {100, 2}}, {0, 400}, 4, "1 /2 . ."},
    {"a sample at the range's end is after it", {{0, 1}, {400, 2}}, {0, 400}, 4, "1 . . . (2)"},
    {"a range wholly before the data", {{500, 1}}, {0, 400}, 4, ". . . ."},
    // Missing values.
    {"a missing column: no line across it",
     {{0, 1}, {100, Gap}, {200, 3}, {300, 4}},
     {0, 400},
     4,
     "1 . 3 /4"},
    {"missing after a column's last value: no line to the next",
     {{0, 1}, {50, Gap}, {100, 2}},
     {0, 400},
     4,
     "1 2 . ."},
    {"missing before a column's first value: no line into it",
     {{0, 1}, {150, Gap}, {180, 2}},
     {0, 400},
     4,
     "1 2 . ."},
    {"missing between two values of a column: both extremes kept",
     {{0, 1}, {30, Gap}, {60, 5}, {100, 2}},
     {0, 400},
     4,
     "1..5 /2 . ."},
    {"a missing sample before the range: nothing joined", {{-100, Gap}, {50, 1}}, {0, 400}, 4, "1 . . ."},
    {"a value before the range, then a missing one in it",
     {{-100, 7}, {20, Gap}, {50, 1}},
     {0, 400},
     4,
     "(7) 1 . . ."},
    {"a missing sample after the range: nothing joined", {{300, 4}, {450, Gap}}, {0, 400}, 4, ". . . 4"},
    {"missing at the end of the range: nothing joined after",
     {{300, 4}, {350, Gap}, {450, 5}},
     {0, 400},
     4,
     ". . . 4"},
    {"only missing values", {{0, Gap}, {100, Gap}, {200, Gap}}, {0, 400}, 4, ". . . ."},
};

// GoogleTest finds this by the argument's namespace, so it has to stay next to the type; a failure
// then names the case instead of dumping its bytes.
void PrintTo(const DecimationCase& c, std::ostream* out) { *out << c.what; }

class TrendDecimationCases : public testing::TestWithParam<DecimationCase> {};
}  // namespace

TEST_P(TrendDecimationCases, PutsValuesInTheirColumnsAndBreaksTheLineWhereOneIsMissing) {
    const DecimationCase& c = GetParam();
    const TrendSeries series = SeriesOf(c.points);
    // The last argument is the number of samples to consider, here all of them.
    EXPECT_EQ(Describe(series.trace(0, c.range, c.width, series.size())), c.expected) << c.what;
}

// Named by number, since a test name allows no spaces or punctuation and `what` has both.
INSTANTIATE_TEST_SUITE_P(Cases, TrendDecimationCases, testing::ValuesIn(DecimationCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TrendDecimation, AColumnKnowsItsFirstAndLastValueInTime) {
    // In time the values run 5, 2, 9, 4, so first and last differ from both extremes. The missing
    // one at the end must not become the last.
    const TrendSeries series = SeriesOf({{0, 5}, {10, 2}, {20, 9}, {30, 4}, {40, Gap}});
    const TrendColumn column = series.trace(0, {0, 100}, 1, series.size()).columns.at(0);
    EXPECT_EQ(column.first, 5);
    EXPECT_EQ(column.last, 4);
    EXPECT_EQ(column.min, 2);
    EXPECT_EQ(column.max, 9);
}

TEST(TrendDecimation, LeavesOutTheSamplesBeyondTheGivenEnd) {
    const TrendSeries series = SeriesOf({{0, 1}, {100, 2}, {200, 3}, {300, 4}});
    // An end of 2 admits the samples at 0 and 100; those at 200 and 300 are in the range but left
    // out.
    EXPECT_EQ(Describe(series.trace(0, {0, 400}, 4, 2)), "1 /2 . .");
    // Columns of 50 ms, so 100 falls in the third. The sample at 200 would be the value after the
    // range, but it too lies beyond the given end.
    EXPECT_EQ(Describe(series.trace(0, {0, 150}, 3, 2)), "1 . /2");
}

TEST(TrendDecimation, EachCurveOnItsOwnValues) {
    TrendSeries series;
    TrendSample sample = SampleAt(0, 1);
    // The last curve, to catch an index that is off by one at the upper edge.
    sample.celsius[TrendCurves - 1] = 40.5;
    series.append(sample);
    EXPECT_EQ(Describe(series.trace(TrendCurves - 1, {0, 100}, 2, series.size())), "40.5 .");
    EXPECT_EQ(Describe(series.trace(3, {0, 100}, 2, series.size())), ". .");
}

TEST(TrendDecimation, TheFaultMarkIsAGapNeverAValue) {
    client::PerChannel<client::Temperature> channels{};
    // Raw register values in tenths, as the module sends them.
    channels.fill(client::TemperatureOf(250));  // 25.0 °C
    TrendSeries series;
    series.append(SampleOf(std::chrono::system_clock::time_point(std::chrono::milliseconds(0)), {}, channels,
                           client::TemperatureOf(300)));
    // Just the first channel fails, and for one sample; the array is reused, so the others keep
    // their 25.0.
    channels[0] = client::TemperatureOf(static_cast<std::uint16_t>(client::FaultMark));
    series.append(SampleOf(std::chrono::system_clock::time_point(std::chrono::milliseconds(100)), {},
                           channels, client::TemperatureOf(300)));
    channels[0] = client::TemperatureOf(260);
    series.append(SampleOf(std::chrono::system_clock::time_point(std::chrono::milliseconds(200)), {},
                           channels, client::TemperatureOf(300)));

    // One sample in each column of 100 ms. The fault empties the second and the line does not go
    // on into the third, while the next channel runs through.
    EXPECT_EQ(Describe(series.trace(0, {0, 300}, 3, series.size())), "25 . 26");
    EXPECT_EQ(Describe(series.trace(1, {0, 300}, 3, series.size())), "25 /25 /25");
    // The mark would be far below 25 if it were counted as a temperature.
    EXPECT_EQ(series.stats(0).min, 25.0);
}

TEST(TrendDecimation, NoLineAcrossABreakBetweenTwoRuns) {
    TrendSeries series = SeriesOf({{0, 1}, {100, 2}});
    // Goes between the two runs: it takes effect on the line from the last value so far to the
    // next one appended.
    series.breakLine();
    series.append(SampleAt(5000, 3));
    // Columns of 1000 ms: 0 and 100 share the first, and 5000 begins the sixth. Without the break
    // the 3 would have a "/" before it.
    EXPECT_EQ(Describe(series.trace(0, {0, 6000}, 6, series.size())), "1..2 . . . . 3");
    EXPECT_EQ(series.stats(0).live, 3.0);
    // (1 + 2 + 3) / 3: the break counts neither as a value nor as a zero.
    EXPECT_EQ(series.stats(0).mean, 2.0);
}

TEST(TrendStatistics, OverEveryValueLeavingOutTheMissingOnes) {
    TrendSeries series = SeriesOf({{0, 1}, {100, Gap}, {200, 3}, {300, 8}});
    TrendStats stats = series.stats(0);
    EXPECT_EQ(stats.live, 8.0);
    EXPECT_EQ(stats.min, 1.0);
    EXPECT_EQ(stats.max, 8.0);
    // (1 + 3 + 8) / 3 = 4; dividing by all four samples would give 3.
    EXPECT_EQ(stats.mean, 4.0);

    // Takes away the live value but leaves the other statistics as they were.
    series.append(SampleAt(400, Gap));
    stats = series.stats(0);
    EXPECT_EQ(stats.live, std::nullopt) << "the latest sample has no value";
    EXPECT_EQ(stats.min, 1.0);
    EXPECT_EQ(stats.max, 8.0);
    EXPECT_EQ(stats.mean, 4.0);

    // A curve that had no value in any sample has no statistics at all, rather than zeros.
    const TrendStats none = series.stats(4);
    EXPECT_EQ(none.live, std::nullopt);
    EXPECT_EQ(none.min, std::nullopt);
    EXPECT_EQ(none.max, std::nullopt);
    EXPECT_EQ(none.mean, std::nullopt);
}

TEST(TrendStatistics, NegativeValuesAndTenths) {
    const TrendSeries series = SeriesOf({{0, -12.5}, {100, -0.1}, {200, 0.3}});
    EXPECT_EQ(series.stats(0).min, static_cast<double>(-12.5f));
    // 0.3 has no exact binary form, so the expected value has to pass through float as the stored
    // one does; compared with the double 0.3 it would fail.
    EXPECT_EQ(series.stats(0).max, static_cast<double>(0.3f));
    // The sum of -12.5, -0.1 and 0.3 is -12.3; the tolerance covers the rounding to float.
    EXPECT_NEAR(*series.stats(0).mean, -12.3 / 3, 1e-6);
}

TEST(TrendStatistics, ClearStartsAfresh) {
    TrendSeries series = SeriesOf({{0, 1}, {100, 2}});
    series.clear();
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.stats(0).max, std::nullopt);
    series.append(SampleAt(200, 5));
    // 5 and not 1: the extremes from before the clear must not live on.
    EXPECT_EQ(series.stats(0).min, 5.0);
}

TEST(TrendSeriesStore, AtCapacityDropsTheOldestQuarterAndCountsAgain) {
    // Room for 8. The ninth sample finds it full, so the oldest two go, a quarter of 8, and 6 + 1
    // = 7 remain.
    TrendSeries series(8);
    for (int i = 1; i <= 9; ++i) series.append(SampleAt(i * 100, i));
    ASSERT_EQ(series.size(), 7u);
    EXPECT_EQ(series.timeAt(0), 300);
    EXPECT_EQ(series.timeAt(6), 900);
    // The extremes and the mean are those of 3 to 9 alone: the dropped 1 was the old minimum, and
    // 42 / 7 gives 6.
    EXPECT_EQ(series.stats(0).min, 3.0);
    EXPECT_EQ(series.stats(0).max, 9.0);
    EXPECT_EQ(series.stats(0).mean, 6.0);
}

TEST(TrendSeriesStore, ATimeSetBackIsKeptAtTheLatest) {
    // The clock went back from 1000 to 500. The sample is kept, but at 1000, so the times in the
    // series do not decrease; 1200 is later again and stands as it is.
    const TrendSeries series = SeriesOf({{1000, 1}, {500, 2}, {1200, 3}});
    EXPECT_EQ(series.timeAt(1), 1000);
    EXPECT_EQ(series.timeAt(2), 1200);
}

TEST(TrendSeriesStore, MissingValuesReadAsNothing) {
    const TrendSeries series = SeriesOf({{0, 21.5}, {100, Gap}});
    EXPECT_EQ(series.valueAt(0, 0), static_cast<double>(21.5f));
    // The arguments are the sample's index and then the curve: first the missing value of curve 0,
    // then a curve that was not given one.
    EXPECT_EQ(series.valueAt(1, 0), std::nullopt);
    EXPECT_EQ(series.valueAt(0, 1), std::nullopt);
}

TEST(TrendSeriesStore, NearestSampleToATime) {
    TrendSeries series = SeriesOf({{0, 1}, {100, 2}, {200, 3}});
    // `end` limits the search to the samples before that index: with an end of 1, 150 ms can only
    // give the first. 50 lies as far from 0 as from 100 and goes to the earlier one. Times outside
    // the data give the first or the last sample.
    struct {
        std::int64_t ms;
        std::size_t end;
        std::size_t expected;
    } const cases[] = {{49, 3, 0}, {50, 3, 0}, {51, 3, 1}, {-5, 3, 0}, {500, 3, 2}, {150, 1, 0}, {160, 3, 2}};
    for (const auto& c : cases) EXPECT_EQ(series.nearest(c.ms, c.end), c.expected) << c.ms << " of " << c.end;
    // With no samples to choose from there is no nearest one, not index 0.
    EXPECT_EQ(series.nearest(0, 0), std::nullopt);

    // The break shares its time with a sample, so an answer by time alone could pick either.
    series.breakLine();  // at the time of the last sample, 200
    EXPECT_EQ(series.nearest(250, series.size()), 2u) << "the sample, not the break";
}

TEST(TrendSeriesStore, IndexAtATime) {
    const TrendSeries series = SeriesOf({{0, 1}, {100, 2}, {200, 3}});
    // The index of the first sample at or after the time: 100 gives that very sample, 101 the one
    // after it, and a time past the last gives the size, which is no valid index.
    EXPECT_EQ(series.indexAt(-1), 0u);
    EXPECT_EQ(series.indexAt(100), 1u);
    EXPECT_EQ(series.indexAt(101), 2u);
    EXPECT_EQ(series.indexAt(201), 3u);
}
