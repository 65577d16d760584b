// "标定助手": step by step, the channels and their reference temperature, then how stable the readings
// must be and the largest correction taken, then a last look at the plan; only "开始标定" sends
// anything, and never to station 0, where every module on the bus would take the offsets. While it runs,
// the status line counts down the wait for stable readings with the latest of them, and each channel
// shows its readings, its mean before, the offset written and the new mean, and at the end its result.
#pragma once
#include <array>
#include <optional>

#include "commission/Calibration.h"
#include "tools/ToolDialog.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace tools {

class CalibrationDialog final : public ToolDialog {
    Q_OBJECT
  public:
    CalibrationDialog(ToolLine& line, QWidget* parent = nullptr);

    // The plan of the entries as they stand.
    commission::CalibrationPlan plan() const;

  protected:
    void updateControls() override;

  private:
    struct ChannelEntry {
        QCheckBox* chosen;
        QDoubleSpinBox* reference;
    };
    using Results = client::Result<std::vector<commission::ChannelCalibration>>;

    QWidget* channelsPage();
    void enableReferences();
    QWidget* stabilityPage();
    QWidget* runPage();
    void go(int page);
    void showPlan();
    void start();
    void showReading(const client::PerChannel<client::Temperature>& reading, client::Milliseconds left);
    void showChannel(const commission::ChannelCalibration& c, bool done);
    void finish(bool cancelled);
    int rowOf(int channel) const;

    QStackedWidget* pages_;
    QLabel* step_;
    QDoubleSpinBox* commonReference_;
    QCheckBox* perChannel_;
    std::array<ChannelEntry, registers::Channels> channels_{};
    QSpinBox* samples_;
    QDoubleSpinBox* spread_;
    QDoubleSpinBox* interval_;
    QDoubleSpinBox* within_;
    QDoubleSpinBox* limit_;
    QCheckBox* force_;
    QLabel* plan_;
    QTableWidget* table_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* start_;
    std::vector<int> rows_;  // the channel of each row of the table
    int readings_ = 0;
    bool offsetsWritten_ = false;
    std::optional<Results> results_;
    commission::CalibrationPlan running_;  // the plan of the run under way or last run
};

}  // namespace tools
