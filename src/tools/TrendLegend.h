// The legend of the trend's curves: per curve a box to show or hide it, its colour and name, and its
// latest value, minimum, maximum and mean.
#pragma once
#include <QTableWidget>

#include "tools/TrendSeries.h"

namespace tools {

class TrendLegend : public QTableWidget {
    Q_OBJECT
  public:
    enum Column { Name, Live, Min, Max, Mean };

    explicit TrendLegend(QWidget* parent = nullptr);

    void showStats(const TrendSeries& series);
    bool curveShown(int curve) const;
    // The text shown for a curve's figure: one decimal, "—" for none.
    static QString figure(const std::optional<double>& value);

    QSize sizeHint() const override;

  signals:
    void curveShownChanged(int curve, bool shown);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void fitColumns();
};

}  // namespace tools
