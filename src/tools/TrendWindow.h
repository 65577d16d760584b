// "连续读取与趋势": polls the module's temperatures through a TrendSource at an interval, plots them, shows
// each curve's figures in a legend and logs every sample to a CSV file the user picks. A window of its
// own beside the main window; closing it stops the polling and the log. Its title and status line name
// the module read; samples of another module (station, port or line settings) start a new series. The
// interval offered is no shorter than the line holds, and the status line says the rate reached when
// beats are skipped.
#pragma once
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/Event.h"
#include "tools/TrendCsvLog.h"
#include "tools/TrendSeries.h"
#include "tools/TrendSource.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace tools {

class TrendLegend;
class TrendPlot;

class TrendWindow : public QWidget {
    Q_OBJECT
  public:
    // The path of the CSV file to log to; empty when the user chose none.
    using FileChooser = std::function<QString()>;

    // `source` must outlive the window's use of it: the window calls it only from its own controls and
    // from close, never from its destructor. Without `chooseFile` a save dialog asks for the path.
    explicit TrendWindow(TrendSource& source, QWidget* parent = nullptr, FileChooser chooseFile = {});

    // Shows in the status line why polling cannot start now, if the source says so; called when the
    // window is shown and before every start.
    void refreshAvailability();

    TrendPlot* plot() const { return plot_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* makeControls();
    QWidget* makeSide();
    void start();
    void stop();
    void setRunning(bool running);
    void showReading();
    void takeSample(const TrendSample& sample);
    void readFrom(const TrendModule& module);
    void clearSeries();
    void showCounts(const TrendCounts& counts);
    void startLog();
    void stopLog(const QString& why);

    TrendSource& source_;
    FileChooser chooseFile_;
    TrendSeries series_;
    TrendCsvLog log_;
    std::optional<TrendModule> module_;  // of the series shown
    TrendCounts lastCounts_;             // of the polling that runs or ran last
    QString seriesNote_;                 // a series of another module cleared at this run

    QDoubleSpinBox* interval_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* follow_ = nullptr;
    QCheckBox* monitored_ = nullptr;
    TrendPlot* plot_ = nullptr;
    TrendLegend* legend_ = nullptr;
    QPushButton* logStart_ = nullptr;
    QPushButton* logStop_ = nullptr;
    QLabel* logState_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* state_ = nullptr;

    Connection sampleConnection_, countsConnection_, stoppedConnection_;
};

}  // namespace tools
