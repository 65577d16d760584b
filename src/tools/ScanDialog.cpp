/*
 * Probes the window's open port for modules over chosen combinations of rate, parity, stop bits
 * and stations, and lets the user take over the settings of one it finds. start() builds a plan
 * from the controls and runs the scan as a task on the borrowed line; hits, progress and the final
 * tally are posted back to the dialog. Found modules are kept in a vector that parallels the table
 * rows, so the two are filled and cleared together. They are dropped when a new scan starts or
 * when the line is seen to be unavailable.
 */
#include "tools/ScanDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "client/ModuleValues.h"

namespace tools {
namespace {
using client::Parity;
using client::StopBits;

// The order must match the cells in addHit(); the number of entries sets the table's column count.
QStringList columns() {
    return {ScanDialog::tr("端口"),   ScanDialog::tr("波特率"), ScanDialog::tr("校验"),
            ScanDialog::tr("停止位"), ScanDialog::tr("站地址"), ScanDialog::tr("识别码")};
}

// The one port of the window's line, lent to the scan as it is.
class LentPort final : public client::Transport {
  public:
    // Holds a reference only. The scan gets this object in a unique_ptr and may destroy it at will
    // without ending the window's own transport, which must outlive it.
    explicit LentPort(client::Transport& line) : line_(line) {}
    bool setLine(const client::LineSettings& line) override { return line_.setLine(line); }
    client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override {
        return line_.transact(request, wait);
    }

  private:
    client::Transport& line_;
};

class WindowPort final : public client::PortOpener {
  public:
    WindowPort(std::string name, client::Transport& line) : name_(std::move(name)), line_(line) {}
    // Returns a transport, or the text of the reason there is none. Any port other than the
    // window's is refused, as there is no other line to lend.
    std::variant<std::unique_ptr<client::Transport>, std::string> open(const std::string& port) override {
        if (port != name_)
            return ScanDialog::tr("%1 不是窗口打开的串口").arg(QString::fromStdString(port)).toStdString();
        return std::make_unique<LentPort>(line_);
    }

  private:
    std::string name_;
    client::Transport& line_;
};

QString where(const client::ScanStep& step) {
    return ScanDialog::tr("%1 %2 站地址 %3")
        .arg(QString::fromStdString(step.port), QString::fromStdString(client::Describe(step.line)))
        .arg(step.station);
}

}  // namespace

ScanDialog::ScanDialog(ToolLine& line, QWidget* parent)
    : ToolDialog(line, ScanDialog::tr("总线扫描"), parent),
      port_(new QLabel),
      stations_(new QLineEdit(QStringLiteral("1-247"))),
      progress_(new QProgressBar),
      table_(new QTableWidget(0, static_cast<int>(columns().size()))) {
    start_ = addButton(ScanDialog::tr("开始扫描"), "start");
    use_ = addButton(ScanDialog::tr("使用"), "use");
    use_->setToolTip(ScanDialog::tr("串口面板改用所选模块的波特率、校验和停止位, 并填入其站地址"));

    range_ = new QGroupBox(ScanDialog::tr("扫描范围"));
    auto* form = new QFormLayout(range_);
    port_->setObjectName("port");
    form->addRow(ScanDialog::tr("端口:"), port_);
    showPort();
    addLineChoices(form, line.address().line);
    stations_->setObjectName("stations");
    stations_->setToolTip(ScanDialog::tr("1-247, 或如 1,2,5-9"));
    form->addRow(ScanDialog::tr("站地址:"), stations_);
    body()->addWidget(range_);

    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    body()->addWidget(progress_);

    auto* modules = new QGroupBox(ScanDialog::tr("找到的模块"));
    auto* list = new QVBoxLayout(modules);
    table_->setObjectName("found");
    table_->setHorizontalHeaderLabels(columns());
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setMinimumHeight(160);
    list->addWidget(table_);
    body()->addWidget(modules, 1);

    connect(start_, &QPushButton::clicked, this, &ScanDialog::start);
    connect(use_, &QPushButton::clicked, this, &ScanDialog::useSelected);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ScanDialog::updateControls);
    // A double click works even while the button is disabled, so it needs its own check; without
    // it a row could change the window's settings in the middle of a scan.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!busy()) useSelected();
    });
    resize(560, 520);
    updateControls();
}

// A row of boxes, `perRow` a row, the one of `current` checked; each named `prefix` and its text.
template <class Value>
QGridLayout* ScanDialog::choices(std::vector<Choice<Value>>& into,
                                 const std::vector<std::pair<Value, QString>>& options, Value current,
                                 const QString& prefix, int perRow) {
    auto* grid = new QGridLayout;
    for (const auto& [value, text] : options) {
        // The count so far gives the place in the grid: with four a row, box 5 lands in row 1,
        // column 1, both counted from zero.
        const int i = static_cast<int>(into.size());
        auto* box = new QCheckBox(text);
        box->setObjectName(prefix + text);
        box->setChecked(value == current);
        grid->addWidget(box, i / perRow, i % perRow);
        into.push_back({value, box});
    }
    // The empty column after the boxes takes the spare width, which keeps the boxes together on
    // the left.
    grid->setColumnStretch(perRow, 1);
    return grid;
}

// The rates, parities and stop bits to scan, the window's own checked: the module's rates, and the
// window's rate if it is not one of them.
void ScanDialog::addLineChoices(QFormLayout* form, const client::LineSettings& current) {
    std::vector<int> rates = client::ModuleRates();
    // Without this a window set to some other rate would start with no rate checked, and the plan
    // would be empty.
    if (std::find(rates.begin(), rates.end(), current.baud) == rates.end()) {
        rates.push_back(current.baud);
        std::sort(rates.begin(), rates.end());
    }
    std::vector<std::pair<int, QString>> rateOptions;
    for (int rate : rates) rateOptions.emplace_back(rate, QString::number(rate));
    auto* rateGrid = choices(rates_, rateOptions, current.baud, "rate", 4);
    auto* allRates = new QPushButton(ScanDialog::tr("全部波特率"));
    allRates->setObjectName("allRates");
    // Buttons in a dialog are auto-default, so Enter in the stations field could otherwise press
    // this one.
    allRates->setAutoDefault(false);
    // Checks exactly the module's rates, so an extra box for the window's own rate is unchecked.
    connect(allRates, &QPushButton::clicked, this, [this] {
        const auto offered = client::ModuleRates();
        for (const auto& rate : rates_)
            rate.box->setChecked(std::find(offered.begin(), offered.end(), rate.value) != offered.end());
    });
    rateGrid->addWidget(allRates, 0, 5, Qt::AlignRight);
    form->addRow(ScanDialog::tr("波特率:"), rateGrid);

    std::vector<std::pair<Parity, QString>> parities;
    // The enum value is the index into ParityTexts, so that array has to keep the enum's order;
    // the stop bits below work the same way.
    for (Parity p : {Parity::None, Parity::Odd, Parity::Even})
        parities.emplace_back(p, ToolDialog::tr(ParityTexts[static_cast<int>(p)]));
    form->addRow(ScanDialog::tr("校验:"), choices(parities_, parities, current.parity, "parity", 4));
    // choices() named these boxes after their translated text; the keys replace that, so the names
    // do not depend on the language.
    for (const auto& parity : parities_)
        parity.box->setObjectName(QStringLiteral("parity") + ParityKeys[static_cast<int>(parity.value)]);
    std::vector<std::pair<StopBits, QString>> stops;
    for (StopBits b : {StopBits::One, StopBits::OneAndHalf, StopBits::Two})
        stops.emplace_back(b, StopBitsTexts[static_cast<int>(b)]);
    form->addRow(ScanDialog::tr("停止位:"), choices(stopBits_, stops, current.stopBits, "stopBits", 4));
}

// Gives the plan, or the message that says why there is none. The lines are the product of the
// three groups: two rates, one parity and two stop bits make four, and a group with nothing
// checked makes none.
std::variant<client::ScanPlan, QString> ScanDialog::plan() const {
    client::ScanPlan plan;
    plan.ports = {line().portName()};
    for (const auto& rate : rates_) {
        if (!rate.box->isChecked()) continue;
        for (const auto& parity : parities_) {
            if (!parity.box->isChecked()) continue;
            for (const auto& stop : stopBits_)
                if (stop.box->isChecked()) plan.lines.push_back({rate.value, parity.value, stop.value});
        }
    }
    if (plan.lines.empty()) return ScanDialog::tr("请至少选择一个波特率、一种校验和一种停止位");
    // The parser's own error text is dropped in favour of the dialog's translated one, which
    // quotes the input.
    auto stations = client::ParseStations(stations_->text().trimmed().toStdString());
    if (std::holds_alternative<std::string>(stations))
        return ScanDialog::tr("站地址: 0 至 247, 或 1,2,5-9 这样的列表 (0 只能单独使用), 不是 '%1'")
            .arg(stations_->text().trimmed());
    plan.stations = std::get<std::vector<std::uint8_t>>(stations);
    return plan;
}

// The old list goes before the checks, so a scan refused for a bad range also leaves the table
// empty. The line is checked before the plan is built from its port name.
void ScanDialog::start() {
    showPort();
    forgetFound();
    if (!lineAvailable()) return;
    auto chosen = plan();
    if (const auto* why = std::get_if<QString>(&chosen)) return say(*why);
    const client::ScanPlan scan = std::get<client::ScanPlan>(chosen);
    const client::LineSettings windowLine = line().address().line;
    // One port, four lines and 247 stations make 988 probes, the full length of the bar.
    progress_->setRange(0, static_cast<int>(scan.ports.size() * scan.lines.size() * scan.stations.size()));
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v / %m"));
    progress_->setTextVisible(true);
    say(ScanDialog::tr("正在扫描…"));
    run(
        [this, scan, windowLine](ToolTask& task) {
            WindowPort port(scan.ports.front(), task.transport());
            const client::ScanTally tally = client::Scan(
                port, scan,
                [&](const client::Hit& hit) {
                    // The table lists modules, which 使用 can take.
                    if (hit.seen == client::Seen::Module) task.post([this, hit] { addHit(hit); });
                },
                [&](const client::ScanStep& s) {
                    // The step is turned into text and a count here, so the posted function holds
                    // copies and not a reference to the scan's step.
                    task.post([this, at = where(s), done = s.done] { step(at, done); });
                },
                [&] { return task.cancelled(); });
            // The probes leave the port at the last settings tried. This restores the window's,
            // after a cancelled scan as well, because Scan has returned by then in both cases.
            task.transport().setLine(windowLine);
            // finish() takes its figures from tally_, which this sets.
            task.post([this, tally] { tally_ = tally; });
        },
        [this](bool cancelled) { finish(tally_, cancelled); });
}

// The probe at `at` goes out after `done` others.
void ScanDialog::step(const QString& at, int done) {
    // With 41 probes done the bar stands at 41 and the text names probe 42.
    progress_->setValue(done);
    say(ScanDialog::tr("正在扫描 %1: 第 %2 次探测, 共 %3 次")
            .arg(at)
            .arg(done + 1)
            .arg(progress_->maximum()));
}

// Adds to the vector and the table together, so that a row number is also the index into found_;
// useSelected() depends on this, and sorting the table would break it.
void ScanDialog::addHit(const client::Hit& hit) {
    found_.push_back(hit);
    const int row = table_->rowCount();
    table_->insertRow(row);
    const QString cells[] = {QString::fromStdString(hit.port),
                             QString::number(hit.line.baud),
                             ToolDialog::tr(ParityTexts[static_cast<int>(hit.line.parity)]),
                             StopBitsTexts[static_cast<int>(hit.line.stopBits)],
                             QString::number(hit.station),
                             hit.identifier ? QString::number(*hit.identifier) : QStringLiteral("—")};
    for (int column = 0; column < static_cast<int>(std::size(cells)); ++column)
        table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    // Only the first hit is selected, so later ones do not move a selection the user has made
    // since.
    if (row == 0) table_->selectRow(0);
}

// The bar is set to the probes really made, so it stops short of the end after a cancelled scan.
void ScanDialog::finish(const client::ScanTally& tally, bool cancelled) {
    progress_->setValue(tally.probes);
    QString text = ScanDialog::tr("%1: 探测 %2 次, 找到 %3 个模块")
                       .arg(cancelled ? ScanDialog::tr("扫描已取消") : ScanDialog::tr("扫描完成"))
                       .arg(tally.probes)
                       .arg(tally.hits);
    if (tally.badReplies)
        text += ScanDialog::tr("; %1 次无效应答 (可能是其他校验的模块)").arg(tally.badReplies);
    // A problem either names line settings that the port refused or carries a ready text in why;
    // refused is dereferenced only in the first case.
    for (const client::ScanProblem& problem : tally.problems)
        text += "; " + (problem.refused ? ScanDialog::tr("%1 不支持 %2")
                                              .arg(QString::fromStdString(problem.port),
                                                   QString::fromStdString(client::Describe(*problem.refused)))
                                        : QString::fromStdString(problem.why));
    say(text);
}

void ScanDialog::useSelected() {
    // Done before the selection is read, as it may empty the table.
    if (lookAtLine()) return;
    const auto rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    const client::Hit& hit = found_.at(static_cast<std::size_t>(rows.front().row()));
    line().use({hit.line, hit.station});
    say(ScanDialog::tr("已使用 %1 站地址 %2")
            .arg(QString::fromStdString(client::Describe(hit.line)))
            .arg(hit.station));
}

// Modules found on a port since closed are no longer there to use.
bool ScanDialog::lookAtLine() {
    showPort();
    if (busy() || !line().unavailable()) return false;
    forgetFound();
    lineAvailable();
    return true;
}

// Clears both halves of the list at once, and the progress of the scan that filled it.
void ScanDialog::forgetFound() {
    found_.clear();
    table_->setRowCount(0);
    progress_->reset();
    progress_->setTextVisible(false);
}

// The window's open port and its device; none while the line is unavailable.
void ScanDialog::showPort() {
    if (line().unavailable()) return port_->setText(QStringLiteral("—"));
    const QString device = QString::fromStdString(line().deviceName());
    port_->setText(QString::fromStdString(line().portName()) + (device.isEmpty() ? "" : " (" + device + ")"));
}

void ScanDialog::showEvent(QShowEvent* event) {
    // The line may have closed while the dialog was hidden, so the list is checked at each
    // showing.
    ToolDialog::showEvent(event);
    lookAtLine();
}

void ScanDialog::changeEvent(QEvent* event) {
    ToolDialog::changeEvent(event);
    // The event comes on losing activation too; only gaining it calls for another look at the
    // line.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) lookAtLine();
}

// Locks the whole range group during a scan, so the controls keep showing what is being scanned.
// Using a row needs a selection as well, which is why selection changes are connected here.
void ScanDialog::updateControls() {
    range_->setEnabled(!busy());
    start_->setEnabled(!busy());
    use_->setEnabled(!busy() && !table_->selectionModel()->selectedRows().isEmpty());
}

}  // namespace tools
