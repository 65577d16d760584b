/*
 * Leads the operator through three pages that gather a calibration plan, then runs it against one
 * module and shows what becomes of each channel. The entry widgets are the one store of the
 * settings: plan() reads them afresh when go() checks a page change, when showPlan() fills the
 * last page and when start() begins a run. start() hands copies of plan and address to a job,
 * which reports back through posted calls to showReading() and showChannel(). The table has one
 * row for each chosen channel, and rows_ maps rows to channels, so showPlan() must have run before
 * either of them. finish() sums up the outcome from results_.
 */
#include "tools/CalibrationDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "tools/CommissionTexts.h"

namespace tools {
namespace {
using client::Milliseconds;
using commission::ChannelCalibration;
using commission::ChannelResult;
using commission::Tenths;

// The values are used directly as table column numbers, so their order must be that of the
// headings in columns(). A new column needs an entry at the same place in both.
enum Column { Channel, Reference, Reading, Before, OffsetBefore, OffsetAfter, After, Result, Detail };
// A function and not a constant, so that the headings are translated when asked for, after a
// translator has been installed. The length of the list also sets the table's column count.
QStringList columns() {
    return {CalibrationDialog::tr("通道"),       CalibrationDialog::tr("参考 (℃)"),
            CalibrationDialog::tr("读数 (℃)"),   CalibrationDialog::tr("标定前 (℃)"),
            CalibrationDialog::tr("原偏移 (℃)"), CalibrationDialog::tr("新偏移 (℃)"),
            CalibrationDialog::tr("标定后 (℃)"), CalibrationDialog::tr("结果"),
            CalibrationDialog::tr("说明")};
}

// The results in a word, translated where shown.
const struct {
    // The order of the rows matters: finish() lists its counts in this order. Two results may
    // share a word, as the two refusals do, and are then counted as one.
    ChannelResult result;
    // Kept untranslated. The context named in the macro must be the class whose tr() is called
    // later, or the lookup finds no translation.
    const char* text;
} ResultTexts[] = {
    {ChannelResult::Calibrated, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "已标定")},
    {ChannelResult::Fault, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "传感器故障")},
    {ChannelResult::NotStable, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "读数不稳定")},
    {ChannelResult::BeyondLimit, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "已拒绝")},
    {ChannelResult::OutsideDocumented, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "已拒绝")},
    {ChannelResult::OutsideRegister, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "无法写入")},
    {ChannelResult::OffTarget, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "未达参考值")},
    {ChannelResult::Failed, QT_TRANSLATE_NOOP("tools::CalibrationDialog", "失败")}};

// Indexed by page number, so the order must be that in which the constructor adds the pages.
const char* const StepTitles[] = {
    QT_TRANSLATE_NOOP("tools::CalibrationDialog", "第 1 步, 共 3 步: 通道与参考温度"),
    QT_TRANSLATE_NOOP("tools::CalibrationDialog", "第 2 步, 共 3 步: 稳定判据与修正限值"),
    QT_TRANSLATE_NOOP("tools::CalibrationDialog", "第 3 步, 共 3 步: 标定")};

// Calibration writes offsets: to station 0 every module on the bus would take them.
QString anyStationWarning() {
    return CalibrationDialog::tr(
        "站地址 0 为广播地址: 总线上的每个模块都会写入新偏移, 它们的回复互相冲突。请在站地址框中填入"
        "要标定的模块自己的站地址 (1 至 247)。");
}

// Searches by value and not by index, so the table need not follow the order of the enum. A result
// without a row gives an empty string.
QString resultText(ChannelResult result) {
    for (const auto& row : ResultTexts)
        if (row.result == result) return CalibrationDialog::tr(row.text);
    return {};
}

// Temperatures are held in tenths of a degree: 253 gives "25.3". The argument is a double so that
// a mean, which can fall between two tenths, keeps its fraction.
QString degrees(double tenths, int decimals = 1) { return QString::number(tenths / 10, 'f', decimals); }
// Two decimals, since a mean is finer than one reading: 253.4 tenths gives "25.34". A dash stands
// for a mean that was not reached, which 0.00 would hide.
QString mean(const std::optional<double>& tenths) {
    return tenths ? degrees(*tenths, 2) : QStringLiteral("—");
}
// Rounds instead of truncating, because a decimal such as 0.1 has no exact binary form and the
// product may fall just below the whole number. -12.8 gives -128.
Tenths tenthsOf(const QDoubleSpinBox* box) { return static_cast<Tenths>(std::lround(box->value() * 10)); }
// The box holds seconds: 0.5 gives 500 ms.
Milliseconds millisecondsOf(const QDoubleSpinBox* box) {
    return Milliseconds(std::lround(box->value() * 1000));
}

// Range and decimals go in before the value. A new box spans 0 to 99.99 with two decimals, so a
// value set first would be clamped or rounded to those. The box has no parent until a layout takes
// it in.
QDoubleSpinBox* spin(double low, double high, double value, double step, int decimals, const char* name) {
    auto* box = new QDoubleSpinBox;
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setValue(value);
    box->setObjectName(name);
    return box;
}

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}
}  // namespace

// plan_ and table_ are created in the initializer list because runPage() only arranges them. The
// buttons and all pages must exist before the closing go(0), which ends in updateControls() and
// uses them. The order of the addWidget() calls fixes the page numbers 0, 1 and 2.
CalibrationDialog::CalibrationDialog(ToolLine& line, QWidget* parent)
    : ToolDialog(line, CalibrationDialog::tr("标定助手"), parent),
      pages_(new QStackedWidget),
      step_(new QLabel),
      plan_(new QLabel),
      table_(new QTableWidget(0, static_cast<int>(columns().size()))) {
    back_ = addButton(CalibrationDialog::tr("上一步"), "back");
    next_ = addButton(CalibrationDialog::tr("下一步"), "next");
    start_ = addButton(CalibrationDialog::tr("开始标定"), "start");
    QFont bold = step_->font();
    bold.setBold(true);
    step_->setFont(bold);
    step_->setObjectName("step");
    pages_->addWidget(channelsPage());
    pages_->addWidget(stabilityPage());
    pages_->addWidget(runPage());
    body()->addWidget(step_);
    body()->addWidget(pages_, 1);
    // Needs no range check: updateControls() disables this button on the first page and hides the
    // next one on the last.
    connect(back_, &QPushButton::clicked, this, [this] { go(pages_->currentIndex() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { go(pages_->currentIndex() + 1); });
    connect(start_, &QPushButton::clicked, this, &CalibrationDialog::start);
    resize(820, 460);
    go(0);
}

QWidget* CalibrationDialog::channelsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(note(CalibrationDialog::tr(
        "将热电偶置于已知温度 (冰水浴、温度校准器), 选择要标定的通道并输入参考温度。")));
    auto* common = new QFormLayout;
    common->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    commonReference_ = spin(-200, 1800, 0, 0.1, 1, "reference");
    commonReference_->setSuffix(QStringLiteral(" ℃"));
    common->addRow(CalibrationDialog::tr("参考温度:"), commonReference_);
    perChannel_ = new QCheckBox(CalibrationDialog::tr("各通道分别设定参考温度"));
    perChannel_->setObjectName("perChannel");
    common->addRow(perChannel_);
    layout->addLayout(common);
    auto* grid = new QGridLayout;
    // Channels count from 0 in the code and from 1 in labels and object names: i = 0 is CH1,
    // "channel1" and "reference1".
    for (int i = 0; i < registers::Channels; ++i) {
        auto& entry = channels_[i];
        entry.chosen = new QCheckBox(QStringLiteral("CH%1").arg(i + 1));
        entry.chosen->setObjectName(QStringLiteral("channel%1").arg(i + 1));
        entry.chosen->setChecked(true);
        entry.reference = spin(-200, 1800, 0, 0.1, 1, "");
        entry.reference->setObjectName(QStringLiteral("reference%1").arg(i + 1));
        entry.reference->setSuffix(QStringLiteral(" ℃"));
        // Fills four rows downwards, then moves right by a pair of columns, box and reference. CH6
        // has i = 5, so it sits in row 1 with its box in column 2 and its reference in column 3.
        const int row = i % 4, column = 2 * (i / 4);
        grid->addWidget(entry.chosen, row, column);
        grid->addWidget(entry.reference, row, column + 1);
        // While one reference serves all, each channel's own box follows it. plan() can therefore
        // read the channel boxes in both modes without asking which one is set.
        connect(commonReference_, &QDoubleSpinBox::valueChanged, entry.reference, [this, i](double value) {
            if (!perChannel_->isChecked()) channels_[i].reference->setValue(value);
        });
    }
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // Going back to the common reference overwrites the separate values, since the boxes would
    // otherwise keep them, greyed out, and plan() would still use them. Going the other way, the
    // boxes start from the common value.
    connect(perChannel_, &QCheckBox::toggled, this, [this](bool own) {
        if (!own)
            for (auto& entry : channels_) entry.reference->setValue(commonReference_->value());
        enableReferences();
    });
    for (auto& entry : channels_)
        connect(entry.chosen, &QCheckBox::toggled, this, &CalibrationDialog::enableReferences);
    enableReferences();
    return page;
}

// One reference for all, or one for each channel chosen.
void CalibrationDialog::enableReferences() {
    const bool own = perChannel_->isChecked();
    commonReference_->setEnabled(!own);
    // Disabling a box affects editing only; its value still counts in plan() if the channel is
    // chosen.
    for (auto& entry : channels_) entry.reference->setEnabled(own && entry.chosen->isChecked());
}

QWidget* CalibrationDialog::stabilityPage() {
    // The starting values come from default-constructed core types, so a changed default there
    // shows up here without an edit.
    const commission::Stability defaults;
    const commission::CalibrationPlan plan;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(note(CalibrationDialog::tr(
        "每个通道读取到最近若干次读数的波动不超过允许值时为稳定, 取其平均值计算偏移; 修正量超过最大修正时"
        "不写入: 更可能是类型选错或接线有误。")));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    samples_ = new QSpinBox;
    samples_->setObjectName("samples");
    // At least two readings, as a single one has no spread to judge.
    samples_->setRange(2, 100);
    samples_->setValue(defaults.samples);
    form->addRow(CalibrationDialog::tr("稳定读数个数:"), samples_);
    // The core counts in tenths and milliseconds, the boxes in degrees and seconds. These
    // divisions are undone by tenthsOf() and millisecondsOf() in plan().
    spread_ = spin(0.1, 10, defaults.spread / 10.0, 0.1, 1, "spread");
    spread_->setSuffix(QStringLiteral(" ℃"));
    form->addRow(CalibrationDialog::tr("允许波动:"), spread_);
    interval_ = spin(0.1, 60, defaults.interval.count() / 1000.0, 0.1, 1, "interval");
    interval_->setSuffix(QStringLiteral(" s"));
    form->addRow(CalibrationDialog::tr("读数间隔:"), interval_);
    // No decimals here: a default that is not a whole number of seconds would be rounded by the
    // box.
    within_ = spin(1, 3600, defaults.within.count() / 1000.0, 1, 0, "within");
    within_->setSuffix(QStringLiteral(" s"));
    form->addRow(CalibrationDialog::tr("最长等待:"), within_);
    limit_ = spin(0, 25.5, plan.limit / 10.0, 0.1, 1, "limit");
    limit_->setSuffix(QStringLiteral(" ℃"));
    form->addRow(CalibrationDialog::tr("最大修正:"), limit_);
    force_ = new QCheckBox(
        CalibrationDialog::tr("超过最大修正, 或新偏移超出说明书的范围 -12.8 至 12.7 ℃ 时仍然写入 (强制)"));
    force_->setObjectName("force");
    force_->setChecked(plan.force);
    form->addRow(force_);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget* CalibrationDialog::runPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    plan_->setObjectName("plan");
    plan_->setWordWrap(true);
    layout->addWidget(plan_);
    layout->addWidget(note(CalibrationDialog::tr(
        "按“开始标定”后: 读取各通道直到稳定, 计算并写入偏移, 读回检查, 再读取直到稳定以检查结果。"
        "在此之前不会写入任何数据。")));
    table_->setObjectName("results");
    table_->setHorizontalHeaderLabels(columns());
    table_->verticalHeader()->hide();
    // Cells are written by the code alone; typed changes would not reach the plan.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
    return page;
}

// Reads the widgets of the first two pages, so it must not be called before both are built.
commission::CalibrationPlan CalibrationDialog::plan() const {
    commission::CalibrationPlan plan;
    // A channel left out has no entry at all, which keeps it apart from a reference of 0.0 ℃, the
    // ice bath. An empty map thus means that no channel is chosen.
    for (int i = 0; i < registers::Channels; ++i)
        if (channels_[i].chosen->isChecked()) plan.references[i] = tenthsOf(channels_[i].reference);
    // Filled by position: samples, spread, interval, longest wait. Reordering the members of the
    // core's type would silently swap values of like type.
    plan.stability = {samples_->value(), tenthsOf(spread_), millisecondsOf(interval_),
                      millisecondsOf(within_)};
    plan.limit = tenthsOf(limit_);
    plan.force = force_->isChecked();
    return plan;
}

void CalibrationDialog::go(int page) {
    // Only pages after the first need a channel, so the way back to page 0, where one can be
    // chosen, stays open.
    if (page > 0 && plan().references.empty()) return say(CalibrationDialog::tr("请至少选择一个通道"));
    pages_->setCurrentIndex(page);
    step_->setText(tr(StepTitles[page]));
    // Clears the old message before the last page may set its warning; done later, it would wipe
    // that warning.
    say({});
    if (page == pages_->count() - 1) {
        showPlan();
        // A warning only: the start button stays enabled, and start() does the refusing.
        if (line().address().station == modbus::AnyStation) say(anyStationWarning());
    }
    updateControls();
}

// Rewrites the summary and builds the table anew, which drops the results of an earlier run. rows_
// and the table grow together, so entry n of rows_ is the channel of row n.
void CalibrationDialog::showPlan() {
    const commission::CalibrationPlan p = plan();
    const commission::Address at = line().address();
    QStringList references;
    for (const auto& [channel, reference] : p.references)
        references << QStringLiteral("CH%1 %2 ℃").arg(channel + 1).arg(degrees(reference));
    plan_->setText(
        CalibrationDialog::tr("模块: 站地址 %1, %2 (%3)\n参考温度: %4\n稳定: 最近 %5 次读数波动不超过 "
                              "%6 ℃, 间隔 %7 s, 最长等待 %8 s; 最大修正 %9 ℃%10")
            .arg(at.station)
            .arg(QString::fromStdString(client::Describe(at.line)), QString::fromStdString(line().portName()),
                 references.join(QStringLiteral(", ")))
            .arg(p.stability.samples)
            .arg(degrees(p.stability.spread), QString::number(interval_->value()),
                 QString::number(within_->value()), degrees(p.limit),
                 p.force ? CalibrationDialog::tr(" (超过时强制写入)") : QString()));
    rows_.clear();
    table_->setRowCount(0);
    for (const auto& [channel, reference] : p.references) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        rows_.push_back(channel);
        // Every cell gets an item, because showReading() and showChannel() use item() without
        // testing for null.
        for (int column = 0; column < table_->columnCount(); ++column)
            table_->setItem(row, column, new QTableWidgetItem);
        table_->item(row, Channel)->setText(QStringLiteral("CH%1").arg(channel + 1));
        table_->item(row, Reference)->setText(degrees(reference));
    }
}

// Gives -1 for a channel without a row.
int CalibrationDialog::rowOf(int channel) const {
    const auto it = std::find(rows_.begin(), rows_.end(), channel);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// Takes plan and address once and uses these copies for the whole run. Station 0 is refused after
// showPlan(), so the page shows the address that was refused, and before run(), so nothing has
// been sent.
void CalibrationDialog::start() {
    if (!lineAvailable()) return;
    const commission::CalibrationPlan p = plan();
    const commission::Address at = line().address();
    showPlan();
    if (at.station == modbus::AnyStation) return say(anyStationWarning());
    // Kept for the texts of showChannel(), which quote the limits that this run used.
    running_ = p;
    // Counter, flag and results of the last run are cleared before the job starts, or its first
    // posts would add to old state.
    readings_ = 0;
    offsetsWritten_ = false;
    results_.reset();
    say(CalibrationDialog::tr("正在等待读数稳定…"));
    // The job touches no widget itself; whatever changes the dialog goes through task.post(). The
    // second function receives whether the run was cancelled.
    run(
        [this, p, at](ToolTask& task) {
            client::ModuleClient module(task.transport(), at.station, ReplyWait);
            const commission::CalibrationProgress progress{
                [&](const client::PerChannel<client::Temperature>& reading, Milliseconds left) {
                    // Captures copies: the callback's arguments are references that may be gone
                    // when the posted call runs.
                    task.post([this, reading, left] { showReading(reading, left); });
                },
                [&](const ChannelCalibration& c, bool done) {
                    task.post([this, c, done] { showChannel(c, done); });
                }};
            auto results = commission::Calibrate(module, task.clock(), p, progress);
            // finish() relies on this assignment having been carried out when a run ends without
            // being cancelled.
            task.post([this, results] { results_ = results; });
        },
        [this](bool cancelled) { finish(cancelled); });
}

void CalibrationDialog::showReading(const client::PerChannel<client::Temperature>& reading,
                                    Milliseconds left) {
    ++readings_;
    QStringList latest;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // Indexed by channel, not by row: with only CH3 and CH5 chosen, row 1 reads element 4. An
        // empty element is shown as a sensor fault.
        const client::Temperature& t = reading[rows_[row]];
        const QString text = t ? degrees(*t) : CalibrationDialog::tr("故障");
        table_->item(static_cast<int>(row), Reading)->setText(text);
        latest << QStringLiteral("CH%1 %2").arg(rows_[row] + 1).arg(text);
    }
    // Rounds up, so that 0 s appears only when no time is left: 1 ms gives 1, 1500 ms gives 2.
    const auto seconds = (left.count() + 999) / 1000;
    say(CalibrationDialog::tr("第 %1 次读数, 正在等待读数稳定, 最多还等 %2 s\n最新读数 (℃): %3")
            .arg(readings_)
            .arg(seconds)
            .arg(latest.join(QStringLiteral(", "))));
}

// Serves both the interim state after a write and the final result. Until done is set, the result
// column says that the offset is being checked and the detail stays empty.
void CalibrationDialog::showChannel(const ChannelCalibration& c, bool done) {
    const int row = rowOf(c.channel);
    if (row < 0) return;
    const auto set = [&](Column column, const QString& text) { table_->item(row, column)->setText(text); };
    // Set once and kept for the rest of the run, so that finish() can say after a cancel that
    // offsets remain in the module.
    if (c.offsetAfter) offsetsWritten_ = true;
    set(Before, mean(c.before));
    set(OffsetBefore, degrees(c.offsetBefore));
    set(OffsetAfter, c.offsetAfter ? degrees(*c.offsetAfter) : QStringLiteral("—"));
    set(After, mean(c.after));
    set(Result, done ? resultText(c.result) : CalibrationDialog::tr("已写入, 检查中"));
    set(Detail, done ? CalibrationText(c, running_) : QString());
    // A long reason wraps: its row grows to show it whole, and never shrinks.
    const int height = table_->rowHeight(row);
    // Shrinks as well as grows, hence the maximum with the old height: from 30, contents of 24
    // leave 30 and contents of 54 give 54.
    table_->resizeRowToContents(row);
    table_->setRowHeight(row, std::max(height, table_->rowHeight(row)));
}

// A cancelled run is dealt with first, since results_ may still be empty then and is dereferenced
// below.
void CalibrationDialog::finish(bool cancelled) {
    if (cancelled)
        return say(CalibrationDialog::tr("标定已取消") +
                   (offsetsWritten_ ? CalibrationDialog::tr("; 已写入的新偏移保留在模块中") : QString()));
    if (const auto* failure = std::get_if<client::Failure>(&*results_)) return say(FailureText(*failure));
    // Results of one word (the refusals) are counted together, in the order of the table.
    std::map<QString, int> counts;
    // Keyed by the word shown: one BeyondLimit and two OutsideDocumented make a single "已拒绝 3".
    for (const ChannelCalibration& c : std::get<std::vector<ChannelCalibration>>(*results_))
        ++counts[resultText(c.result)];
    QStringList tally;
    for (const auto& row : ResultTexts)
        if (const QString text = tr(row.text); counts[text] && !tally.contains(text)) tally << text;
    // Numbers are added only after the list is complete, because the check for repeated words
    // compares the bare ones.
    for (QString& text : tally) text += QStringLiteral(" %1").arg(counts[text]);
    say(CalibrationDialog::tr("标定结束: ") + tally.join(QStringLiteral(", ")));
}

void CalibrationDialog::updateControls() {
    const int page = pages_->currentIndex();
    const bool last = page == pages_->count() - 1;
    // The entry pages are locked during a run, while the last page stays enabled so that its table
    // can still be scrolled.
    for (QWidget* p : {pages_->widget(0), pages_->widget(1)}) p->setEnabled(!busy());
    back_->setEnabled(!busy() && page > 0);
    // Next and start take turns: next shows on the pages before the last, start on the last alone.
    next_->setVisible(!last);
    next_->setEnabled(!busy());
    start_->setVisible(last);
    start_->setEnabled(!busy());
}

}  // namespace tools
