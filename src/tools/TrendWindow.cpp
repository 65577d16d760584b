/*
 * Ties a source of samples to a plot, a legend and a CSV log. Each sample passes through
 * takeSample(), which first settles which module the series belongs to, then appends it, redraws,
 * and writes it to the log if one is open. The polling and the log run independently: stopping one
 * leaves the other as it was, and only closing the window ends both. Three values feed the status
 * line during a run: the module, the last counts and a note about a cleared series, so these are
 * set before showReading() builds its text.
 */
#include "tools/TrendWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>

#include "tools/FileDialogs.h"
#include "tools/ToolLook.h"
#include "tools/TrendLegend.h"
#include "tools/TrendPlot.h"

namespace tools {

namespace {
// The button is made without a parent; the layout it is added to gives it one.
QPushButton* Button(const QString& text, const char* name, bool checkable = false) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    return button;
}

// A suggestion such as 趋势-20250131-090507.csv in the documents folder; the time stamp keeps logs
// begun at different seconds apart.
QString DefaultLogPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(TrendWindow::tr("趋势-%1.csv").arg(stamp));
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// In the language of the run: made when asked for, not before the catalog is installed.
QString Title() { return TrendWindow::tr("连续读取与趋势"); }

QString Seconds(double seconds) { return QString::number(seconds, 'f', 1); }
double SecondsOf(client::Milliseconds ms) { return static_cast<double>(ms.count()) / 1000; }
QString Named(const TrendModule& module) { return QString::fromStdString(Describe(module)); }
}  // namespace

TrendWindow::TrendWindow(TrendSource& source, QWidget* parent, FileChooser chooseFile)
    : QWidget(parent, Qt::Window), source_(source), chooseFile_(std::move(chooseFile)) {
    setWindowTitle(Title());
    UseToolLook(*this);
    if (!chooseFile_)
        chooseFile_ = [this] {
            // DefaultLogPath() is evaluated at each call, so the suggested name carries the time
            // of the click and not that of the window's creation.
            return ChooseFile(this, TrendWindow::tr("记录到 CSV 文件"), TrendWindow::tr("CSV 文件 (*.csv)"),
                              QFileDialog::AcceptSave, DefaultLogPath());
        };

    // The plot comes before makeSide() and makeControls(): both connect signals to it, and the
    // latter also asks it whether it is following.
    plot_ = new TrendPlot(series_);
    plot_->setObjectName(QStringLiteral("plot"));
    auto* body = new QHBoxLayout;
    body->addWidget(plot_, 1);
    body->addWidget(makeSide());

    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("counts"));
    state_ = new QLabel;
    state_->setObjectName(QStringLiteral("state"));
    // The module, the rate and a note can take more than the room beside the counts: it wraps.
    state_->setWordWrap(true);
    state_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* status = new QHBoxLayout;
    status->addWidget(counts_);
    status->addWidget(state_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeControls());
    layout->addLayout(body, 1);
    layout->addLayout(status);

    sampleConnection_ = source_.OnSample.subscribe([this](const TrendSample& sample) { takeSample(sample); });
    countsConnection_ = source_.OnCounts.subscribe([this](const TrendCounts& counts) { showCounts(counts); });
    // Here the source has ended the polling itself, so only the controls and the text follow. The
    // reason is asked for afterwards; when the source gives none, the plain text is shown. An open
    // log stays open.
    stoppedConnection_ = source_.OnStopped.subscribe([this] {
        setRunning(false);
        const auto why = source_.unavailable();
        state_->setText(why ? TrendWindow::tr("已停止：%1").arg(QString::fromStdString(*why))
                            : TrendWindow::tr("已停止"));
    });
    // The check box starts unchecked and emits toggled only on a change, so the source has to be
    // told the matching state here.
    source_.setMonitored(false);
    showCounts({});
    setRunning(false);
    resize(1000, 600);
}

QWidget* TrendWindow::makeControls() {
    interval_ = new QDoubleSpinBox;
    interval_->setObjectName(QStringLiteral("interval"));
    // The lower bound is provisional: refreshAvailability() replaces it with what the line can
    // hold.
    interval_->setRange(0.1, 3600);
    interval_->setDecimals(1);
    interval_->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    interval_->setSuffix(QStringLiteral(" s"));
    interval_->setValue(1.0);
    start_ = Button(TrendWindow::tr("开始"), "start");
    stop_ = Button(TrendWindow::tr("停止"), "stop");
    pause_ = Button(TrendWindow::tr("暂停"), "pause", true);
    follow_ = Button(TrendWindow::tr("跟随最新"), "follow", true);
    // Set before the connection to setFollowing() is made, so the plot is not told what it has
    // just reported.
    follow_->setChecked(plot_->following());
    auto* clear = Button(TrendWindow::tr("清除"), "clear");

    connect(start_, &QPushButton::clicked, this, &TrendWindow::start);
    connect(stop_, &QPushButton::clicked, this, &TrendWindow::stop);
    connect(pause_, &QPushButton::toggled, plot_, &TrendPlot::setPaused);
    connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
        pause_->setText(paused ? TrendWindow::tr("继续") : TrendWindow::tr("暂停"));
    });
    connect(follow_, &QPushButton::toggled, plot_, &TrendPlot::setFollowing);
    // The button and the plot drive each other. This does not go round in circles, because
    // setChecked() emits toggled only when the state changes.
    connect(plot_, &TrendPlot::followingChanged, follow_, &QPushButton::setChecked);
    connect(clear, &QPushButton::clicked, this, &TrendWindow::clearSeries);

    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(TrendWindow::tr("读取间隔")));
    row->addWidget(interval_);
    row->addWidget(start_);
    row->addWidget(stop_);
    row->addSpacing(16);
    row->addWidget(pause_);
    row->addWidget(follow_);
    row->addWidget(clear);
    row->addStretch();
    return controls;
}

QWidget* TrendWindow::makeSide() {
    legend_ = new TrendLegend;
    legend_->setObjectName(QStringLiteral("legend"));
    connect(legend_, &TrendLegend::curveShownChanged, plot_, &TrendPlot::setCurveShown);

    monitored_ = new QCheckBox(TrendWindow::tr("在监视窗口显示"));
    monitored_->setObjectName(QStringLiteral("monitored"));
    connect(monitored_, &QCheckBox::toggled, this, [this](bool shown) { source_.setMonitored(shown); });

    logStart_ = Button(TrendWindow::tr("开始记录…"), "logStart");
    logStop_ = Button(TrendWindow::tr("停止记录"), "logStop");
    logStop_->setEnabled(false);
    logState_ = new QLabel(TrendWindow::tr("未记录"));
    logState_->setObjectName(QStringLiteral("logState"));
    logState_->setWordWrap(true);
    connect(logStart_, &QPushButton::clicked, this, &TrendWindow::startLog);
    // The text is built before stopLog() runs, so the path is read while the log is still open.
    connect(logStop_, &QPushButton::clicked, this,
            [this] { stopLog(TrendWindow::tr("已记录到 %1").arg(FileName(log_.path()))); });
    auto* logBox = new QGroupBox(TrendWindow::tr("记录到 CSV 文件"));
    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(logStart_);
    logButtons->addWidget(logStop_);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addLayout(logButtons);
    logLayout->addWidget(logState_);

    auto* side = new QWidget;
    // The legend's width decides the column's; long file names and errors in logState_ wrap
    // instead of taking room from the plot.
    side->setFixedWidth(legend_->sizeHint().width());
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(legend_);
    column->addWidget(monitored_);
    column->addWidget(logBox);
    column->addStretch();
    return side;
}

void TrendWindow::refreshAvailability() {
    // During a run the status line describes the reading and the interval is fixed, so showing the
    // window again must not overwrite either.
    if (source_.running()) return;
    const double shortest = SecondsOf(source_.shortestInterval());
    // A spin box raises its value to a new minimum: with a shortest interval of 1500 ms, an
    // entered 1.0 becomes 1.5.
    interval_->setMinimum(shortest);
    interval_->setToolTip(TrendWindow::tr("此串口设置下最短 %1 s").arg(Seconds(shortest)));
    if (const auto why = source_.unavailable())
        state_->setText(TrendWindow::tr("无法开始：%1").arg(QString::fromStdString(*why)));
    else
        state_->setText(TrendWindow::tr("就绪：将读取 %1").arg(Named(*source_.module())));
}

// The first call leaves the reason in the status line when polling is impossible. The note is
// cleared before readFrom(), which may set a new one, and the counts before showReading(), which
// would otherwise show the previous run's average. If readFrom() cleared the series, there is no
// line left to break. module() is dereferenced only after unavailable() gave no reason, so a
// source must report a missing station there.
void TrendWindow::start() {
    refreshAvailability();
    if (source_.unavailable()) return;
    seriesNote_.clear();
    readFrom(*source_.module());
    if (!series_.empty()) series_.breakLine();
    lastCounts_ = {};
    setRunning(true);
    showReading();
    // Rounded and not truncated, since decimal seconds are rarely exact in binary: 2.3 s has to
    // ask for 2300 ms even if the product falls just below.
    source_.start(client::Milliseconds(std::lround(interval_->value() * 1000)));
}

// The module read and the interval; the average rate reached when beats were skipped; a series of
// another module cleared.
void TrendWindow::showReading() {
    QString text = TrendWindow::tr("正在读取 %1，每 %2 s 一次")
                       .arg(module_ ? Named(*module_) : QString(), Seconds(interval_->value()));
    // With an interval of 1.0 s, 40 samples and 20 skipped beats, 60 beats gave 40 samples: 1.5 s
    // on average. Before the first sample there is nothing to divide by.
    if (lastCounts_.skipped > 0 && lastCounts_.samples > 0) {
        const double beats = lastCounts_.samples + lastCounts_.skipped;
        text += TrendWindow::tr("，实际平均每 %1 s 一次")
                    .arg(Seconds(interval_->value() * beats / lastCounts_.samples));
    }
    if (!seriesNote_.isEmpty()) text = TrendWindow::tr("%1；%2").arg(text, seriesNote_);
    state_->setText(text);
}

void TrendWindow::stop() {
    source_.stop();
    setRunning(false);
    state_->setText(TrendWindow::tr("已停止"));
}

// The interval is locked during a run because start() hands it to the source once; a later change
// would not reach the polling.
void TrendWindow::setRunning(bool running) {
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    interval_->setEnabled(!running);
}

void TrendWindow::takeSample(const TrendSample& sample) {
    // An empty module_ differs from every module, so a first sample also sets it. The switch
    // happens before the append, which keeps samples of two modules out of one series. A sample
    // arriving when the source no longer runs leaves the status text alone.
    if (module_ != sample.module) {
        readFrom(sample.module);
        if (source_.running()) showReading();
    }
    series_.append(sample);
    plot_->seriesChanged();
    legend_->showStats(series_);
    // A failed write ends only the log; polling and plotting go on. The error text is fetched
    // before stopLog() closes the log.
    if (log_.isOpen() && !log_.write(sample))
        stopLog(TrendWindow::tr("无法写入 %1，记录已停止：%2").arg(FileName(log_.path()), log_.error()));
}

// The series is of `module` from now on; one of another module is cleared, and that said.
void TrendWindow::readFrom(const TrendModule& module) {
    // The note names the old module, so it is made before module_ is overwritten. With an empty
    // series nothing is lost, and the change goes without a note.
    if (module_ && *module_ != module && !series_.empty()) {
        seriesNote_ = TrendWindow::tr("新的曲线，%1 的曲线已清除").arg(Named(*module_));
        clearSeries();
    }
    module_ = module;
    setWindowTitle(Title() + QStringLiteral(" — ") + Named(module));
}

// Affects only what is drawn and its figures: module_, the counts, the polling and an open log
// stay as they are.
void TrendWindow::clearSeries() {
    series_.clear();
    plot_->seriesChanged();
    legend_->showStats(series_);
}

void TrendWindow::showCounts(const TrendCounts& counts) {
    // Stored first, because showReading() computes the average from lastCounts_. Once beats have
    // been skipped, every new count changes that average, so the status line is renewed each time.
    lastCounts_ = counts;
    if (counts.skipped > 0 && source_.running()) showReading();
    counts_->setText(TrendWindow::tr("样本 %1　超时 %2　错误回复 %3　跳过 %4")
                         .arg(counts.samples)
                         .arg(counts.timeouts)
                         .arg(counts.badReplies)
                         .arg(counts.skipped));
}

void TrendWindow::startLog() {
    const QString path = chooseFile_();
    if (path.isEmpty()) return;
    if (!log_.open(path)) {
        // Both texts go into one arg() call, so a "%2" inside a file name is not taken for a
        // placeholder.
        stopLog(TrendWindow::tr("无法打开 %1：%2").arg(FileName(path), log_.error()));
        return;
    }
    logStart_->setEnabled(false);
    logStop_->setEnabled(true);
    logState_->setText(TrendWindow::tr("正在记录到 %1").arg(FileName(path)));
    logState_->setToolTip(QDir::toNativeSeparators(path));
}

void TrendWindow::stopLog(const QString& why) {
    log_.close();
    logStart_->setEnabled(true);
    logStop_->setEnabled(false);
    logState_->setText(why);
}

void TrendWindow::showEvent(QShowEvent* event) {
    UseToolLook(*this);
    QWidget::showEvent(event);
    // The port, its settings or the station may have changed while the window was hidden.
    refreshAvailability();
}

// Polling ends before the log is closed, so the log covers the samples up to the end of the run.
void TrendWindow::closeEvent(QCloseEvent* event) {
    if (source_.running()) stop();
    if (log_.isOpen()) stopLog(TrendWindow::tr("已记录到 %1").arg(FileName(log_.path())));
    QWidget::closeEvent(event);
}

}  // namespace tools
