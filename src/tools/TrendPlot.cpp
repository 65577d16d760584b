/*
 * Draws the samples of a series as curves over a time range and turns the wheel and the mouse into
 * changes of that range. Painting, cursor and dragging all take their times from view_:
 * followLatest moves it along with the samples, while changeView sets it for the user and ends the
 * following. paintEvent reduces each shown curve to pixel columns, fits axis_ to their extremes
 * and only then calls the drawing methods, because yOf reads axis_. Pausing copies no samples:
 * pausedAt_ merely limits how many of them shownSamples lets through.
 */
#include "tools/TrendPlot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/ToolLook.h"

namespace tools {

namespace {
constexpr std::int64_t MinSpanMs = 1000;
// 31 days are 2,678,400,000 ms, more than a 32-bit int holds, hence the LL on the first factor.
constexpr std::int64_t MaxSpanMs = 31LL * 24 * 3600 * 1000;
constexpr double ZoomPerNotch = 0.8;  // the share of the span left after one notch of the wheel inwards
constexpr int TickSpacing = 40;       // pixels between the value axis' lines, at least
constexpr int Margin = 8;
constexpr int ValueInset = 3;

const QColor Grid(0xE4, 0xE4, 0xE4);
const QColor Frame(0x80, 0x80, 0x80);
const QColor CursorLine(0x60, 0x60, 0x60);

// Steps of the time axis with the format of their labels, the shortest first.
struct TimeStep {
    std::int64_t ms;
    const char* format;
};
// The order matters: drawTimeAxis takes the first step whose labels fit, and the last one when
// none does.
constexpr TimeStep TimeSteps[] = {
    {100, "HH:mm:ss.zzz"}, {200, "HH:mm:ss.zzz"}, {500, "HH:mm:ss.zzz"}, {1000, "HH:mm:ss"},
    {2000, "HH:mm:ss"},    {5000, "HH:mm:ss"},    {10000, "HH:mm:ss"},   {15000, "HH:mm:ss"},
    {30000, "HH:mm:ss"},   {60000, "HH:mm"},      {120000, "HH:mm"},     {300000, "HH:mm"},
    {600000, "HH:mm"},     {900000, "HH:mm"},     {1800000, "HH:mm"},    {3600000, "HH:mm"},
    {7200000, "HH:mm"},    {10800000, "HH:mm"},   {21600000, "HH:mm"},   {43200000, "HH:mm"},
    {86400000, "MM-dd"},   {172800000, "MM-dd"},  {604800000, "MM-dd"}};
constexpr std::int64_t Day = 86400000;

// Rounds down where the plain division rounds towards zero: -1 by 1000 gives -1, not 0. Times
// before 1970 need this to fall on the right tick.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

QDateTime LocalTime(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// A step of 1, 2 or 5 times a power of ten, at least a tenth of a degree, for about `ticks` lines.
double NiceStep(double range, int ticks) {
    // A range of 37 over 10 lines gives raw 3.7 and power 1, so the step is 5; a raw step of 7
    // exceeds all three multiples and keeps the 10. A range of 0 makes the logarithm minus
    // infinity and the power 0, and the minimum below turns that into 0.1.
    const double raw = range / std::max(ticks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= raw) {
            step = multiple * power;
            break;
        }
    return std::max(step, 0.1);
}

// The end of the segment from `inside` to `outside` that lies at most one pixel beyond the area's sides,
// so that a sample far outside the view never makes a line of huge coordinates.
QPoint Clipped(QPointF outside, QPointF inside, const QRect& area) {
    const double edge = outside.x() < area.left() ? area.left() - 1 : area.right() + 1;
    if (outside.x() >= area.left() - 1 && outside.x() <= area.right() + 1) return outside.toPoint();
    // The point keeps its place on the slope: with the left side at 50, a segment from x = 150 to
    // x = -1000 is cut at 49, a share of 101/1150 of the way. `inside` must lie within the sides,
    // which also keeps the divisor from being 0.
    const double share = (edge - inside.x()) / (outside.x() - inside.x());
    return QPointF(edge, inside.y() + share * (outside.y() - inside.y())).toPoint();
}
}  // namespace

// The series is held by reference, so it must outlive the plot.
TrendPlot::TrendPlot(const TrendSeries& series, QWidget* parent) : QWidget(parent), series_(series) {
    // The array has no initializer of its own, so its flags are indeterminate until this.
    shown_.fill(true);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // follow a plain hover.
    setMouseTracking(true);
    setMinimumSize(320, 200);
    // Qt then leaves the background unpainted, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The index is not checked: `curve` must be from 0 to TrendCurves - 1.
QColor TrendPlot::colour(int curve) {
    static const std::array<QColor, TrendCurves> Colours = {
        QColor(0x1F, 0x77, 0xB4), QColor(0xFF, 0x7F, 0x0E), QColor(0x2C, 0xA0, 0x2C),
        QColor(0xD6, 0x27, 0x28), QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B),
        QColor(0xE3, 0x77, 0xC2), QColor(0x17, 0xBE, 0xCF), QColor(0x30, 0x30, 0x30)};
    return Colours[curve];
}

void TrendPlot::setCurveShown(int curve, bool shown) {
    shown_[curve] = shown;
    update();
}

void TrendPlot::setPaused(bool paused) {
    // Pausing again while paused must not move the limit on to newer samples.
    if (paused == this->paused()) return;
    // With nothing to show yet, the smallest time stands in as the limit, so samples that arrive
    // during the pause stay hidden.
    if (paused)
        pausedAt_ =
            series_.empty() ? std::numeric_limits<std::int64_t>::min() : series_.timeAt(series_.size() - 1);
    else
        pausedAt_.reset();
    // On resuming, this jumps to the samples that came in the meantime.
    if (following_) followLatest();
    update();
}

void TrendPlot::setFollowing(bool following) {
    // The signal goes out only on a real change, so a button wired both ways does not answer
    // itself for ever.
    if (following == following_) return;
    following_ = following;
    if (following_) followLatest();
    update();
    emit followingChanged(following_);
}

// The span given is clamped and also becomes the one that following takes up again.
void TrendPlot::setView(TrendRange view) { changeView(view); }

// While paused the view stands still even if following is on; the samples appended since are left
// out by shownSamples.
void TrendPlot::seriesChanged() {
    if (!paused() && following_) followLatest();
    update();
}

// Room on the left for the values, above for the value axis' title, below for the times and the time
// axis' title.
QRect TrendPlot::plotArea() const {
    // Worked out anew at each call from the font and the widget's size, so nothing has to be
    // refreshed after a resize. The text measured stands for the widest value label expected.
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("-1000.0")) + Margin;
    const int top = metrics.height() + Margin;
    const int bottom = 2 * metrics.height() + Margin;
    return rect().adjusted(left, top, -2 * Margin, -bottom);
}

std::size_t TrendPlot::shownSamples() const {
    // indexAt gives the first sample at or after a time, so the added millisecond keeps the sample
    // at the limit itself: with samples at 1000 and 2000, paused at 2000, indexAt(2001) is 2.
    return pausedAt_ ? series_.indexAt(*pausedAt_ + 1) : series_.size();
}

// The latest sample at the right edge; while the samples take less than the span followed, they fill
// the plot from the left.
void TrendPlot::followLatest() {
    const std::size_t shown = shownSamples();
    if (shown == 0) return;
    // The end of a range is exclusive; without the added millisecond the latest sample would fall
    // just outside.
    const std::int64_t to = series_.timeAt(shown - 1) + 1;
    const std::int64_t from = std::max(to - followSpan_, series_.timeAt(0));
    // With the first sample at 0, the latest at 60000 and 300000 followed, the view is 0 to 60001.
    // A lone sample would give a span of 1 ms, which the clamp raises to a second. The clamp needs
    // followSpan_ to be at least MinSpanMs, which changeView ensures.
    view_ = {from, from + std::clamp(to - from, MinSpanMs, followSpan_)};
}

// The way in for zooming, dragging and setView. A span out of bounds is corrected at its right
// end, `from` stays. The span is remembered, so that following resumes at the zoom the user chose.
void TrendPlot::changeView(TrendRange view) {
    const std::int64_t span = std::clamp(view.span(), MinSpanMs, MaxSpanMs);
    view_ = {view.from, view.from + span};
    followSpan_ = span;
    if (following_) {
        following_ = false;
        emit followingChanged(false);
    }
    update();
}

std::int64_t TrendPlot::timeAtX(double x) const {
    const QRect area = plotArea();
    // Rounds down rather than towards zero, so that positions left of the area give times before
    // the view instead of its first millisecond.
    return view_.from +
           static_cast<std::int64_t>(std::floor((x - area.left()) * view_.span() / area.width()));
}

double TrendPlot::xOfTime(std::int64_t ms) const {
    const QRect area = plotArea();
    return area.left() + static_cast<double>(ms - view_.from) * area.width() / view_.span();
}

// Inside the frame by a few pixels, so that a curve at the axis' ends stays in sight.
double TrendPlot::yOf(double value, const QRect& area) const {
    const QRect inside = area.adjusted(0, ValueInset, 0, -ValueInset);
    // The height less one makes both ends land on pixel rows: in an area of rows 0 to 99, `low`
    // falls on row 96 and `high` on row 3. The axis must have high above low, which paintEvent
    // sees to.
    return inside.bottom() - (value - axis_.low) * (inside.height() - 1) / (axis_.high - axis_.low);
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = plotArea();
    if (area.width() <= 0 || area.height() <= 0) return;

    // Kept for all curves, because none can be drawn before the axis has been fitted to every one
    // of them.
    std::array<TrendTrace, TrendCurves> traces;
    // The limits start crossed, so low <= high below holds only if some value was found; otherwise
    // the axis stays as it was last.
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (int curve = 0; curve < TrendCurves; ++curve) {
        if (!shown_[curve]) continue;
        traces[curve] = series_.trace(curve, view_, area.width(), shownSamples());
        for (const TrendColumn& column : traces[curve].columns) {
            if (column.empty) continue;
            low = std::min(low, column.min);
            high = std::max(high, column.max);
        }
    }
    if (low <= high) {
        // Values from 21.3 to 24.8 in an area 400 pixels high allow 10 lines: the step is 0.5 and
        // the axis runs from 21.0 to 25.0.
        const double step = NiceStep(high - low, area.height() / TickSpacing);
        axis_ = {std::floor(low / step) * step, std::ceil(high / step) * step, step};
        // Equal values lying on a step give an axis of no height, and yOf would divide by zero.
        // With all values at 20 it becomes 19.9 to 20.1. Half a step, not equality, is the test
        // because the ends are rounded doubles.
        if (axis_.high - axis_.low < step / 2) axis_ = {axis_.low - step, axis_.high + step, step};
    }

    // Painted from back to front: grid and labels, curves, frame, texts, and the cursor with its
    // box on top.
    drawValueAxis(painter, area);
    drawTimeAxis(painter, area);
    drawAxisTitles(painter, area);
    painter.save();
    // The curves' outer segments reach a pixel beyond the sides, and this cuts them off.
    painter.setClipRect(area);
    for (int curve = 0; curve < TrendCurves; ++curve)
        if (shown_[curve]) drawCurve(painter, area, traces[curve], curve);
    painter.restore();
    painter.setPen(Frame);
    painter.drawRect(area.adjusted(-1, -1, 0, 0));  // around the area, not over its outer pixels

    painter.setPen(Qt::darkGray);
    if (series_.empty())
        painter.drawText(area, Qt::AlignCenter, QCoreApplication::translate("tools::TrendPlot", "无数据"));
    if (paused())
        painter.drawText(area.adjusted(Margin, Margin / 2, -Margin, 0), Qt::AlignRight | Qt::AlignTop,
                         QCoreApplication::translate("tools::TrendPlot", "已暂停"));
    drawCursor(painter, area);
}

void TrendPlot::drawValueAxis(QPainter& painter, const QRect& area) const {
    const QFontMetrics metrics = fontMetrics();
    // NiceStep gives no step below 0.1, so one decimal tells neighbouring lines apart.
    const int decimals = axis_.step < 1 ? 1 : 0;
    // Rounded, because the quotient may come out a hair below the whole number and a cast would
    // lose the top line.
    const int lines = static_cast<int>(std::lround((axis_.high - axis_.low) / axis_.step));
    for (int i = 0; i <= lines; ++i) {
        // Multiplied out from the low end, so rounding errors do not add up from line to line.
        const double value = axis_.low + i * axis_.step;
        const int y = static_cast<int>(std::lround(yOf(value, area)));
        painter.setPen(Grid);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(Qt::black);
        const QRect label(0, y - metrics.height() / 2, area.left() - Margin / 2, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', decimals));
    }
}

// The value axis' title above its values, the time axis' title below its times.
void TrendPlot::drawAxisTitles(QPainter& painter, const QRect& area) const {
    const int line = fontMetrics().height();
    painter.setPen(Qt::black);
    painter.drawText(QRect(Margin / 2, Margin / 2, area.right(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("tools::TrendPlot", "温度 (%1)").arg(Celsius));
    // This is the second of the two text lines that plotArea reserves at the bottom; the time
    // labels fill the first.
    painter.drawText(QRect(area.left(), area.bottom() + Margin / 2 + line, area.width(), line),
                     Qt::AlignHCenter | Qt::AlignVCenter,
                     QCoreApplication::translate("tools::TrendPlot", "时间"));
}

void TrendPlot::drawTimeAxis(QPainter& painter, const QRect& area) const {
    if (series_.empty()) return;
    const QFontMetrics metrics = fontMetrics();
    const TimeStep* step = std::end(TimeSteps) - 1;
    for (const TimeStep& candidate : TimeSteps) {
        const double pixels = static_cast<double>(candidate.ms) * area.width() / view_.span();
        // The format string itself stands in for the label's width, and three margins keep
        // neighbouring labels apart.
        if (pixels >= metrics.horizontalAdvance(QString::fromLatin1(candidate.format)) + 3 * Margin) {
            step = &candidate;
            break;
        }
    }
    // Lines at whole steps of the local time.
    const std::int64_t offset = LocalTime(view_.from).offsetFromUtc() * 1000LL;
    // Shifts to local time, rounds up to a whole step and shifts back, so that day lines fall on
    // local midnight. The -1 keeps a tick lying exactly at the left edge: at offset 0 and step
    // 1000, both 1234 and 2000 give 2000.
    std::int64_t tick = (FloorDiv(view_.from + offset - 1, step->ms) + 1) * step->ms - offset;
    for (; tick < view_.to; tick += step->ms) {
        const int x = static_cast<int>(std::lround(xOfTime(tick)));
        painter.setPen(Grid);
        painter.drawLine(x, area.top(), x, area.bottom());
        const QDateTime local = LocalTime(tick);
        // A tick at local midnight carries the date instead of 00:00, which shows where the day
        // changes.
        const bool midnight = (tick + offset) % Day == 0;
        const QString text = local.toString(QString::fromLatin1(midnight ? "MM-dd" : step->format));
        const int width = metrics.horizontalAdvance(text);
        // A label that would be cut off at the widget's side is left out; its grid line has
        // already been drawn.
        if (x - width / 2 < 0 || x + width / 2 > this->width()) continue;
        painter.setPen(Qt::black);
        painter.drawText(QRect(x - width, area.bottom() + Margin / 2, 2 * width, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void TrendPlot::drawCurve(QPainter& painter, const QRect& area, const TrendTrace& trace, int curve) const {
    const auto y = [&](float value) { return yOf(value, area); };
    const auto pointOf = [&](const TrendPoint& point) { return QPointF(xOfTime(point.ms), y(point.value)); };
    std::vector<QPoint> line;
    // Up to four points per column and one at each end for the samples outside the view.
    line.reserve(trace.columns.size() * 4 + 2);
    // Ends a joined stretch. A stretch of one point is drawn as a dot, since a polyline needs two.
    const auto draw = [&] {
        if (line.size() == 1) painter.drawPoint(line.front());
        if (line.size() > 1) painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        line.clear();
    };
    painter.setPen(QPen(colour(curve), 0));

    const auto firstColumn = std::find_if(trace.columns.begin(), trace.columns.end(),
                                          [](const TrendColumn& column) { return !column.empty; });
    // The line comes in from the left only if the next value follows `before` directly. With no
    // value in any column, `after` is that next value, and the line crosses the whole plot.
    if (trace.before) {
        const bool hasColumn = firstColumn != trace.columns.end();
        const QPointF next =
            hasColumn ? QPointF(area.left() + (firstColumn - trace.columns.begin()), y(firstColumn->first))
                      : (trace.after ? pointOf(*trace.after) : QPointF());
        if (hasColumn ? firstColumn->joined : trace.after.has_value())
            line.push_back(Clipped(pointOf(*trace.before), next, area));
    }
    for (std::size_t c = 0; c < trace.columns.size(); ++c) {
        const TrendColumn& column = trace.columns[c];
        if (column.empty) continue;
        // A missing value came before this column, so the stretch so far is drawn and a new one
        // begins.
        if (!column.joined) draw();
        const int x = area.left() + static_cast<int>(c);
        // All four share one x: the line enters at the first value, covers the column's full range
        // and leaves at the last, ready to join the next column. Repeated points are dropped, so a
        // single sample leaves one point.
        for (float value : {column.first, column.min, column.max, column.last}) {
            const QPoint point(x, static_cast<int>(std::lround(y(value))));
            if (line.empty() || line.back() != point) line.push_back(point);
        }
    }
    if (trace.after) {
        // Starts from the last point laid down, which is the clipped one of `before` when the
        // columns are empty.
        const QPointF from = line.empty() ? QPointF() : QPointF(line.back());
        line.push_back(Clipped(pointOf(*trace.after), from, area));
    }
    draw();
}

void TrendPlot::drawCursor(QPainter& painter, const QRect& area) const {
    // Tested at the middle height, so only the mouse's horizontal place counts.
    if (!cursorX_ || !area.contains(*cursorX_, area.center().y())) return;
    // Half a pixel more asks for the time at the pixel's middle. Samples hidden by the pause are
    // not read out.
    const auto index = series_.nearest(timeAtX(*cursorX_ + 0.5), shownSamples());
    if (!index) return;
    const std::int64_t ms = series_.timeAt(*index);
    // Rounded down like the columns of the trace, so the cursor stands on the column that holds
    // the sample.
    const int x = static_cast<int>(std::floor(xOfTime(ms)));
    // The nearest sample may lie outside the view.
    if (x < area.left() || x > area.right()) return;
    painter.setPen(QPen(CursorLine, 0, Qt::DashLine));
    painter.drawLine(x, area.top(), x, area.bottom());

    // The sample's time, then a line per curve shown: its colour and name on the left, its value on the
    // right, in black, which reads better than the light curve colours.
    struct Line {
        QString name, value;
        std::optional<QColor> colour;
    };
    std::vector<Line> lines{
        {LocalTime(ms).toString(QStringLiteral("HH:mm:ss.zzz")), QString(), std::nullopt}};
    for (int curve = 0; curve < TrendCurves; ++curve) {
        if (!shown_[curve]) continue;
        const auto value = series_.valueAt(*index, curve);
        lines.push_back({QCoreApplication::translate("tools::TrendSeries", CurveName(curve)),
                         value ? QString::number(*value, 'f', 1) : QStringLiteral("—"), colour(curve)});
    }
    const QFontMetrics metrics = fontMetrics();
    const int swatch = metrics.ascent() * 2 / 3;
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    int names = 0, values = 0;
    for (const Line& line : lines) {
        names = std::max(names, metrics.horizontalAdvance(line.name) + (line.colour ? swatch + gap / 2 : 0));
        values = std::max(values, metrics.horizontalAdvance(line.value));
    }
    const int width = names + gap + values;
    QRect box(0, area.top() + Margin, width + 2 * Margin,
              static_cast<int>(lines.size()) * metrics.height() + Margin);
    // Right of the cursor if it fits, else left: at x = 500 with a box of 120 and the area's right
    // side at 600, 628 is too far, so the box starts at 372.
    box.moveLeft(x + Margin + box.width() <= area.right() ? x + Margin : x - Margin - box.width());
    painter.fillRect(box, Qt::white);
    painter.setPen(Frame);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    QRect text(box.left() + Margin, box.top() + Margin / 2, width, metrics.height());
    for (const Line& line : lines) {
        QRect name = text;
        if (line.colour) {
            const int top = text.top() + (text.height() - swatch) / 2;
            painter.fillRect(text.left(), top, swatch, swatch, *line.colour);
            name.setLeft(text.left() + swatch + gap / 2);
        }
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, line.name);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, line.value);
        text.translate(0, metrics.height());
    }
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    if (notches == 0) return;
    // A notch is 120 units: one inwards leaves 0.8 of the span, one outwards makes it 1.25 times
    // as long, and finer wheels zoom by fractions of that.
    const double share = std::pow(ZoomPerNotch, notches / 120.0);
    // With the mouse beside the area, the zoom holds the nearer end of the view.
    const std::int64_t anchor = std::clamp(timeAtX(event->position().x()), view_.from, view_.to);
    // Clamped before `from` is derived from it; clamping only in changeView would make the view
    // drift at the limits.
    const std::int64_t span =
        std::clamp(static_cast<std::int64_t>(std::llround(view_.span() * share)), MinSpanMs, MaxSpanMs);
    // The anchor keeps its share of the width: in a view of 0 to 300000 zoomed to 240000 around
    // 100000, `from` becomes 20000, and the anchor is still a third of the way in.
    const std::int64_t from = anchor - static_cast<std::int64_t>(std::llround(
                                           static_cast<double>(anchor - view_.from) * span / view_.span()));
    changeView({from, from + span});
    event->accept();
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_ = event->position().toPoint();
    // Dragging measures from this view, so moves do not pile up rounding errors.
    dragView_ = view_;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    cursorX_ = at.x();
    // A click or a purely vertical first move does not change the view, and so does not end the
    // following.
    if (dragFrom_ && (event->buttons() & Qt::LeftButton) && at.x() != dragFrom_->x()) {
        // Dragging right shows earlier times: 60 pixels of 600 over a span of 300000 shift the
        // view by -30000.
        const auto shift = static_cast<std::int64_t>(std::llround(
            static_cast<double>(dragFrom_->x() - at.x()) * dragView_.span() / plotArea().width()));
        changeView({dragView_.from + shift, dragView_.to + shift});
    }
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_.reset();
}

void TrendPlot::leaveEvent(QEvent*) {
    cursorX_.reset();
    update();
}

}  // namespace tools
