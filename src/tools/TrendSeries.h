// The samples of a trend, kept compactly for a plot: milliseconds since the epoch and a float per curve,
// NaN where a value is missing. Gives each curve's statistics and the min/max of every pixel column of a
// time range, which is what a plot of many samples draws.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/TrendSource.h"

namespace tools {

// "CH1" ... "CH8", "模块温度".
const char* CurveName(int curve);

// Over every value of a curve that the series holds; missing values left out.
struct TrendStats {
    std::optional<double> live;  // the latest sample's value, nothing when it is missing
    std::optional<double> min, max, mean;
};

// A time range, from inclusive to `to` exclusive, in milliseconds since the epoch.
struct TrendRange {
    std::int64_t from = 0;
    std::int64_t to = 1;
    std::int64_t span() const { return to - from; }
    bool operator==(const TrendRange&) const = default;
};

// One pixel column of a curve: its values' extremes and the first and last of them in time.
struct TrendColumn {
    float min = 0, max = 0, first = 0, last = 0;
    bool empty = true;    // no value falls into the column
    bool joined = false;  // a line runs from the curve's previous value to `first`: nothing missing between
};

struct TrendPoint {
    std::int64_t ms = 0;
    float value = 0;
};

// A curve decimated over a range: column c holds the samples with from + c * span / width <= time <
// from + (c + 1) * span / width. `before` is the sample just before the range when it has a value;
// `after` the one just after it, only when a line runs to it from the curve's last value in the range
// (or from `before`).
struct TrendTrace {
    std::vector<TrendColumn> columns;
    std::optional<TrendPoint> before, after;
};

class TrendSeries {
  public:
    // 24 hours at the shortest interval, 100 ms: about 38 MB. Beyond it the oldest quarter is dropped.
    static constexpr std::size_t DefaultCapacity = 864'000;
    explicit TrendSeries(std::size_t capacity = DefaultCapacity);

    // A sample earlier than the latest (the clock was set back) is kept at the latest one's time, so that
    // times never decrease.
    void append(const TrendSample& sample);
    // Lines are not drawn from the latest sample to the next one: polling stopped between them.
    void breakLine();
    void clear();

    std::size_t size() const { return times_.size(); }
    bool empty() const { return times_.empty(); }
    std::int64_t timeAt(std::size_t index) const { return times_[index]; }
    std::optional<double> valueAt(std::size_t index, int curve) const;
    const TrendStats& stats(int curve) const { return stats_[curve]; }

    // The index of the first sample at or after `ms` (size() when there is none).
    std::size_t indexAt(std::int64_t ms) const;
    // The sample nearest to `ms` among the first `end`, the earlier one of two as near; nothing when
    // there is none.
    std::optional<std::size_t> nearest(std::int64_t ms, std::size_t end) const;
    // Curve `curve` over `range` in `width` columns, of the first `end` samples only.
    TrendTrace trace(int curve, TrendRange range, int width, std::size_t end) const;

  private:
    struct Totals {
        std::size_t count = 0;
        double sum = 0;
        float min = 0, max = 0;
    };
    void add(Totals& totals, float value);
    void dropOldest();
    void updateStats(int curve);

    std::size_t capacity_;
    std::vector<std::int64_t> times_;
    std::array<std::vector<float>, TrendCurves> values_;
    std::array<Totals, TrendCurves> totals_;
    std::array<TrendStats, TrendCurves> stats_;
};

}  // namespace tools
