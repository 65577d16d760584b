// "总线扫描": looks for modules on the window's open port at the rates, parities, stop bits and
// stations chosen (the window's own line settings at first), lists each module as it answers, and makes
// the window use the one selected. The line is set back to the window's settings at the end. A new scan,
// or the port closed, empties the table.
#pragma once
#include <QString>
#include <variant>
#include <vector>

#include "client/Scan.h"
#include "tools/ToolDialog.h"

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace tools {

class ScanDialog final : public ToolDialog {
    Q_OBJECT
  public:
    ScanDialog(ToolLine& line, QWidget* parent = nullptr);

    // The modules found, in the order they answered.
    const std::vector<client::Hit>& found() const { return found_; }

  protected:
    void updateControls() override;
    void showEvent(QShowEvent* event) override;
    // Coming back to the dialog after the port was closed in the main window.
    void changeEvent(QEvent* event) override;

  private:
    template <class Value>
    struct Choice {
        Value value;
        QCheckBox* box;
    };

    template <class Value>
    QGridLayout* choices(std::vector<Choice<Value>>& into,
                         const std::vector<std::pair<Value, QString>>& options, Value current,
                         const QString& prefix, int perRow);
    void addLineChoices(QFormLayout* form, const client::LineSettings& current);
    // The plan of the choices, or why they make none.
    std::variant<client::ScanPlan, QString> plan() const;
    void start();
    void step(const QString& where, int done);
    void addHit(const client::Hit& hit);
    void finish(const client::ScanTally& tally, bool cancelled);
    void useSelected();
    // Shows the port as it is now; empties the table and the progress when the line is unavailable and
    // no scan runs, saying why: true then.
    bool lookAtLine();
    void forgetFound();
    void showPort();

    std::vector<Choice<int>> rates_;
    std::vector<Choice<client::Parity>> parities_;
    std::vector<Choice<client::StopBits>> stopBits_;
    QGroupBox* range_;
    QLabel* port_;
    QLineEdit* stations_;
    QProgressBar* progress_;
    QTableWidget* table_;
    QPushButton* start_;
    QPushButton* use_;
    std::vector<client::Hit> found_;
    client::ScanTally tally_;
};

}  // namespace tools
