/*
 * Stores samples as one array of times and one array of values per curve, where the same index
 * means the same sample. The times never decrease, and the lookups and trace rely on that for
 * their binary searches. A missing value is stored as NaN; it separates the stretches of a line
 * and stays out of the statistics. append keeps running totals per curve, and dropOldest counts
 * them anew when the store is full.
 */
#include "tools/TrendSeries.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tools {

namespace {
// NaN equals nothing, not even itself, so it has to be tested with std::isnan.
constexpr float Missing = std::numeric_limits<float>::quiet_NaN();

std::int64_t MillisecondsOf(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// The first time of column `column` of `width` over `range`: the earliest whole millisecond t with
// (t - from) * width >= column * span.
std::int64_t ColumnStart(const TrendRange& range, int width, int column) {
    // Adding width - 1 rounds the division up: over 1000 ms in 300 columns, column 1 starts at 4,
    // as 3 * 300 is below 1000 and 4 * 300 is not. For column == width it gives the end of the
    // range.
    return range.from + (column * range.span() + width - 1) / width;
}

// Fills `column` from values[begin, end); `lastValue` is the index of the curve's previous value.
void Decimate(const float* values, std::size_t begin, std::size_t end, std::optional<std::size_t>& lastValue,
              TrendColumn& column) {
    std::size_t first = begin;
    while (first < end && std::isnan(values[first])) ++first;
    // A column without values is left as it is, and lastValue still points to the value before it.
    if (first == end) return;
    std::size_t last = end - 1;
    while (std::isnan(values[last])) --last;
    float low = values[first], high = values[first];
    // A comparison with NaN is false, so missing values between leave the extremes as they are.
    for (std::size_t i = first + 1; i <= last; ++i) {
        // The running extreme must be the first argument: std::min returns that one when the
        // comparison is false.
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
    // Joined only if no missing value lies between. Gaps inside a column are not recorded.
    const bool joined = lastValue && *lastValue + 1 == first;
    column = TrendColumn{low, high, values[first], values[last], false, joined};
    lastValue = last;
}
}  // namespace

// The last name is only marked for translation here; whoever shows it has to translate it, as the
// plot's cursor does. The index is not checked.
const char* CurveName(int curve) {
    static constexpr const char* Names[TrendCurves] = {
        "CH1", "CH2", "CH3",
        "CH4", "CH5", "CH6",
        "CH7", "CH8", QT_TRANSLATE_NOOP("tools::TrendSeries", "模块温度")};
    return Names[curve];
}

// At least 4, so that the quarter dropOldest removes is at least one sample.
TrendSeries::TrendSeries(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 4)) {
    // Room for a day at 1 s from the start: it fills without copies, and only what is written is resident.
    const std::size_t room = std::min<std::size_t>(capacity_, 86'400);
    times_.reserve(room);
    for (auto& values : values_) values.reserve(room);
}

void TrendSeries::append(const TrendSample& sample) {
    if (size() == capacity_) dropOldest();
    const std::int64_t ms = MillisecondsOf(sample.time);
    // If the clock is set back, the sample takes the time of the one before: 4200 after 5000 is
    // stored as 5000. This keeps the times sorted.
    times_.push_back(empty() ? ms : std::max(ms, times_.back()));
    for (int curve = 0; curve < TrendCurves; ++curve) {
        const auto& value = sample.celsius[curve];
        values_[curve].push_back(value ? static_cast<float>(*value) : Missing);
        // Adds the stored float, so the extremes match what valueAt returns.
        if (value) add(totals_[curve], values_[curve].back());
        updateStats(curve);
    }
}

// Appends a row of missing values, so that the next sample is not joined to the last. The
// statistics are not updated, so `live` keeps the last sample's value.
void TrendSeries::breakLine() {
    if (empty()) return;
    if (size() == capacity_) dropOldest();
    times_.push_back(times_.back());
    for (auto& values : values_) values.push_back(Missing);
}

void TrendSeries::clear() {
    times_.clear();
    for (int curve = 0; curve < TrendCurves; ++curve) {
        values_[curve].clear();
        totals_[curve] = {};
        stats_[curve] = {};
    }
}

std::optional<double> TrendSeries::valueAt(std::size_t index, int curve) const {
    const float value = values_[curve][index];
    if (std::isnan(value)) return std::nullopt;
    return value;
}

// The first sample at or after the time, or size() if there is none.
std::size_t TrendSeries::indexAt(std::int64_t ms) const {
    return static_cast<std::size_t>(std::lower_bound(times_.begin(), times_.end(), ms) - times_.begin());
}

std::optional<std::size_t> TrendSeries::nearest(std::int64_t ms, std::size_t end) const {
    end = std::min(end, size());
    if (end == 0) return std::nullopt;
    const auto first = times_.begin();
    const auto stop = first + static_cast<std::ptrdiff_t>(end);
    const auto later = std::lower_bound(first, stop, ms);
    if (later == first) return 0;
    // The first sample of its time: a break sits at the time of the sample before it.
    const auto earlier = std::lower_bound(first, later, *(later - 1));
    // A tie goes to the earlier sample: between 1000 and 2000, 1500 gives the first and 1600 the
    // second.
    if (later == stop || *later - ms >= ms - *earlier) return static_cast<std::size_t>(earlier - first);
    return static_cast<std::size_t>(later - first);
}

// Sorts the samples of the range into pixel columns in one pass. Those from `end` on are treated
// as if they did not exist, and a width or span of zero or less gives a trace without columns.
TrendTrace TrendSeries::trace(int curve, TrendRange range, int width, std::size_t end) const {
    TrendTrace trace;
    if (width <= 0 || range.span() <= 0) return trace;
    trace.columns.resize(static_cast<std::size_t>(width));
    end = std::min(end, size());
    const float* values = values_[curve].data();
    const auto begin = times_.begin();
    std::size_t index = std::min(indexAt(range.from), end);
    std::optional<std::size_t> lastValue;
    // Only the direct neighbour counts: if it is missing, no line comes in from the left.
    if (index > 0 && !std::isnan(values[index - 1])) {
        lastValue = index - 1;
        trace.before = TrendPoint{times_[index - 1], values[index - 1]};
    }
    for (int column = 0; column < width; ++column) {
        // The search starts where the last column ended, so each sample lands in exactly one
        // column.
        const std::size_t next = static_cast<std::size_t>(
            std::lower_bound(begin + index, begin + end, ColumnStart(range, width, column + 1)) - begin);
        Decimate(values, index, next, lastValue, trace.columns[column]);
        index = next;
    }
    // Set only if it directly follows the last value, so the line does not run on across a gap.
    if (index < end && lastValue && *lastValue + 1 == index && !std::isnan(values[index]))
        trace.after = TrendPoint{times_[index], values[index]};
    return trace;
}

void TrendSeries::add(Totals& totals, float value) {
    totals.min = totals.count ? std::min(totals.min, value) : value;
    totals.max = totals.count ? std::max(totals.max, value) : value;
    totals.sum += value;
    ++totals.count;
}

// Keeps the newest three quarters and counts the statistics again over them.
void TrendSeries::dropOldest() {
    // Erasing moves all that remains, so a quarter goes at once: with room for 100, 25 go, and the
    // next 25 appends cost nothing extra.
    const auto dropped = static_cast<std::ptrdiff_t>(capacity_ / 4);
    times_.erase(times_.begin(), times_.begin() + dropped);
    for (int curve = 0; curve < TrendCurves; ++curve) {
        auto& values = values_[curve];
        values.erase(values.begin(), values.begin() + dropped);
        // A minimum or maximum cannot be corrected by taking values away, hence the full count.
        totals_[curve] = {};
        for (float value : values)
            if (!std::isnan(value)) add(totals_[curve], value);
        updateStats(curve);
    }
}

void TrendSeries::updateStats(int curve) {
    const Totals& totals = totals_[curve];
    TrendStats& stats = stats_[curve];
    // The newest sample's value, nothing if it is missing there, while the other figures cover all
    // values kept. It needs the sample to be stored already.
    stats.live = empty() ? std::nullopt : valueAt(size() - 1, curve);
    if (totals.count == 0) {
        stats.min = stats.max = stats.mean = std::nullopt;
        return;
    }
    stats.min = totals.min;
    stats.max = totals.max;
    stats.mean = totals.sum / static_cast<double>(totals.count);
}

}  // namespace tools
