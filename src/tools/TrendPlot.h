// The trend's curves, drawn with QPainter from the min/max of each pixel column, so that a day of samples
// draws as fast as a minute. A time axis that the wheel zooms around the mouse and a drag pans, a value
// axis fitted to what is shown, and a cursor that follows the mouse and reads out the values at its time.
// It follows the latest sample until the user zooms or pans, over the span last chosen (5 minutes at
// first), and while the samples take less, they fill the plot. Paused, it shows only what had come by then.
#pragma once
#include <QColor>
#include <QWidget>
#include <array>
#include <optional>

#include "tools/TrendSeries.h"

namespace tools {

class TrendPlot : public QWidget {
    Q_OBJECT
  public:
    static constexpr std::int64_t DefaultSpanMs = 5 * 60 * 1000;

    explicit TrendPlot(const TrendSeries& series, QWidget* parent = nullptr);

    static QColor colour(int curve);

    void setCurveShown(int curve, bool shown);
    bool curveShown(int curve) const { return shown_[curve]; }
    void setPaused(bool paused);
    bool paused() const { return pausedAt_.has_value(); }
    void setFollowing(bool following);
    bool following() const { return following_; }
    // The time range shown; setting it stops following.
    TrendRange view() const { return view_; }
    void setView(TrendRange view);
    // Where the curves are drawn, inside the axes.
    QRect plotArea() const;

    // Call after samples were appended to the series, or after it was cleared.
    void seriesChanged();

  signals:
    void followingChanged(bool following);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct ValueAxis {
        double low = 0, high = 100, step = 20;
    };
    std::size_t shownSamples() const;
    void followLatest();
    void changeView(TrendRange view);
    std::int64_t timeAtX(double x) const;
    double xOfTime(std::int64_t ms) const;
    double yOf(double value, const QRect& area) const;

    void drawTimeAxis(QPainter& painter, const QRect& area) const;
    void drawValueAxis(QPainter& painter, const QRect& area) const;
    void drawAxisTitles(QPainter& painter, const QRect& area) const;
    void drawCurve(QPainter& painter, const QRect& area, const TrendTrace& trace, int curve) const;
    void drawCursor(QPainter& painter, const QRect& area) const;

    const TrendSeries& series_;
    std::array<bool, TrendCurves> shown_;
    TrendRange view_{0, DefaultSpanMs};
    std::int64_t followSpan_ = DefaultSpanMs;  // the span the user chose last
    bool following_ = true;
    std::optional<std::int64_t> pausedAt_;  // the time of the latest sample shown while paused
    ValueAxis axis_;
    std::optional<int> cursorX_;
    std::optional<QPoint> dragFrom_;
    TrendRange dragView_;
};

}  // namespace tools
