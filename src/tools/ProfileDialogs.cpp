/*
 * Moves module settings between a module and a profile file through two dialogs that share one
 * read-only view. Saving runs a task that reads the module, turns the state into a profile and
 * only then lets it be written out. Applying parses and checks a file, reads the module to list
 * the differences, asks if the line settings would change, and runs a task that writes the
 * profile. Both dialogs keep the current profile in an optional that is emptied before new work
 * starts, so its presence is what enables the save or apply button. Tasks hand their results back
 * with task.post instead of touching the widgets themselves.
 */
#include "tools/ProfileDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tools/CommissionTexts.h"
#include "tools/FileDialogs.h"

namespace tools {
namespace {
using commission::Profile;

// The texts both dialogs show.
struct ProfileTexts {
    // Gives the free functions and the view one translation context; QT_TRANSLATE_NOOP below must
    // name the same one.
    Q_DECLARE_TR_FUNCTIONS(tools::ProfileDialogs)
};

QString fileFilter() { return ProfileTexts::tr("模块配置 (*.ini);;所有文件 (*)"); }

QString q(const std::string& text) { return QString::fromStdString(text); }

// "2024-05-01T10:00:00.000Z", as the command line stamps what it saves.
QString isoTime(std::chrono::system_clock::time_point time) {
    // Finer parts of the clock are cut off, not rounded. 1714557600000 ms since the epoch gives
    // "2024-05-01T10:00:00.000Z".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A saved time in the local time of this computer, "2026-12-31 20:49:30"; as written when not a time.
QString localTime(const std::string& saved) {
    // The trailing Z makes the parsed time UTC, so on a computer at UTC+8
    // "2024-05-01T10:00:00.000Z" reads "2024-05-01 18:00:00".
    const QDateTime time = QDateTime::fromString(q(saved), Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : q(saved);
}

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
template <class T>
QString valueText(const std::optional<T>& value, const std::function<QString(T)>& text) {
    return value ? text(*value) : ProfileTexts::tr("不变");
}

// The 0 is the channel field, which has no meaning for a setting of the whole module; the line
// settings below pass it too.
QString parityText(std::uint16_t code) { return ValueLabel({commission::Key::Parity, 0, code}); }
}  // namespace

// A profile as a form of its station and line settings and a table of its channels; what it leaves
// out reads "不变".
class ProfileView final : public QWidget {
  public:
    ProfileView() : table_(new QTableWidget(registers::Channels, 2)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* line = new QGroupBox(ProfileTexts::tr("站地址与通讯参数"));
        auto* form = new QFormLayout(line);
        // The rows of the form in the order show() fills them. QT_TRANSLATE_NOOP only marks a
        // label for the catalog; the translation happens at the tr call in the loop.
        const struct {
            const char* label;
            const char* name;
        } fields[] = {{QT_TRANSLATE_NOOP("tools::ProfileDialogs", "站地址:"), "station"},
                      {QT_TRANSLATE_NOOP("tools::ProfileDialogs", "波特率:"), "baud"},
                      {QT_TRANSLATE_NOOP("tools::ProfileDialogs", "校验:"), "parity"},
                      {QT_TRANSLATE_NOOP("tools::ProfileDialogs", "停止位:"), "stopBits"},
                      {QT_TRANSLATE_NOOP("tools::ProfileDialogs", "识别码:"), "id"},
                      {QT_TRANSLATE_NOOP("tools::ProfileDialogs", "保存时间:"), "saved"}};
        for (const auto& field : fields) {
            auto* value = new QLabel;
            value->setObjectName(field.name);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(ProfileTexts::tr(field.label), value);
            values_.push_back(value);
        }
        auto* channels = new QGroupBox(ProfileTexts::tr("通道"));
        auto* channelsLayout = new QVBoxLayout(channels);
        table_->setObjectName("channels");
        table_->setHorizontalHeaderLabels({ProfileTexts::tr("类型"), ProfileTexts::tr("偏移 (℃)")});
        QStringList rows;
        for (int i = 1; i <= registers::Channels; ++i) rows << QStringLiteral("CH%1").arg(i);
        table_->setVerticalHeaderLabels(rows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionMode(QAbstractItemView::NoSelection);
        table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // Tall enough for every channel without a scroll bar.
        table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
        table_->setMinimumHeight(registers::Channels * table_->verticalHeader()->defaultSectionSize() +
                                 table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth());
        channelsLayout->addWidget(table_);
        layout->addWidget(line);
        layout->addWidget(channels, 1);
        // Needed here, not only for the look: it creates the table items, and show() writes
        // through item(), which is null for a cell that was never set.
        clear();
    }

    // Puts "—" everywhere, meaning that no profile is shown, as opposed to "不变" for a value that a
    // shown profile leaves out. setItem deletes the item it replaces, so repeated calls do not
    // pile up items.
    void clear() {
        for (QLabel* value : values_) value->setText(QStringLiteral("—"));
        for (int row = 0; row < registers::Channels; ++row)
            for (int column = 0; column < 2; ++column)
                table_->setItem(row, column, new QTableWidgetItem("—"));
    }

    // Hides QWidget::show() for callers holding a ProfileView; this one fills in values and does
    // not change the widget's visibility.
    void show(const Profile& p) {
        const auto& l = p.line;
        // Same order as the fields in the constructor, since the two are matched by index alone.
        // The four line settings read "不变" when absent, the identifier and the saved time "—".
        const QString texts[] = {
            valueText<std::uint16_t>(l.station, [](std::uint16_t s) { return QString::number(s); }),
            valueText<std::uint16_t>(l.baudCode,
                                     [](std::uint16_t c) { return QString::number(*client::BaudOfCode(c)); }),
            valueText<std::uint16_t>(l.parityCode, parityText),
            valueText<std::uint16_t>(l.stopBitsCode,
                                     [](std::uint16_t c) { return q(client::StopBitsName(c)); }),
            p.identifier ? QString::number(*p.identifier) : QStringLiteral("—"),
            p.saved.empty() ? QStringLiteral("—") : localTime(p.saved)};
        // Runs over the labels, so a row added to the form needs its text added to the array as
        // well, or this reads past the array's end.
        for (std::size_t i = 0; i < values_.size(); ++i) values_[i]->setText(texts[i]);
        // Row i holds the channel with index i, which the row header numbers from one: types[0]
        // and offsets[0] appear beside CH1.
        for (int i = 0; i < registers::Channels; ++i) {
            table_->item(i, 0)->setText(
                valueText<std::uint16_t>(p.types[i], [](std::uint16_t c) { return q(client::TypeName(c)); }));
            table_->item(i, 1)->setText(valueText<client::Tenths>(
                p.offsets[i], [](client::Tenths t) { return q(registers::DegreesText(t)); }));
        }
    }

  private:
    std::vector<QLabel*> values_;
    QTableWidget* table_;
};

// The lambdas fill the struct's members by position: open, save, confirm. They capture nothing and
// get their parent at each call, so one set can serve any dialog.
ToolPrompts ToolPrompts::Standard() {
    return {[](QWidget* parent) {
                return ChooseFile(parent, ProfileTexts::tr("应用模块配置"), fileFilter(),
                                  QFileDialog::AcceptOpen);
            },
            [](QWidget* parent, const QString& suggested) {
                return ChooseFile(parent, ProfileTexts::tr("保存模块配置"), fileFilter(),
                                  QFileDialog::AcceptSave, suggested);
            },
            [](QWidget* parent, const QString& question) {
                // Only Yes counts as agreement; No and closing the box both give false.
                return QMessageBox::question(parent, ProfileTexts::tr("应用模块配置"), question) ==
                       QMessageBox::Yes;
            }};
}

// The dialog starts without a profile, so only reading is possible at first. The labels and the
// view are created without a parent and get one when they are added to the body. updateControls
// comes last because it uses both buttons.
SaveProfileDialog::SaveProfileDialog(ToolLine& line, QWidget* parent, ToolPrompts prompts)
    : ToolDialog(line, SaveProfileDialog::tr("保存模块配置"), parent),
      prompts_(std::move(prompts)),
      module_(new QLabel),
      view_(new ProfileView) {
    read_ = addButton(SaveProfileDialog::tr("读取模块"), "read");
    save_ = addButton(SaveProfileDialog::tr("保存…"), "save");
    module_->setObjectName("module");
    body()->addWidget(module_);
    body()->addWidget(view_, 1);
    connect(read_, &QPushButton::clicked, this, &SaveProfileDialog::read);
    connect(save_, &QPushButton::clicked, this, &SaveProfileDialog::save);
    module_->setText(
        SaveProfileDialog::tr("模块: %1 (%2)").arg(AddressText(line.address()), q(line.portName())));
    resize(420, sizeHint().height());
    updateControls();
}

// Reads the module again from scratch. The address is taken once, so the label and the request
// name the same station even if the window's settings change meanwhile. The old profile goes
// first: after a failed or cancelled read there is nothing left that could be saved as if it were
// fresh.
void SaveProfileDialog::read() {
    const commission::Address at = line().address();
    module_->setText(SaveProfileDialog::tr("模块: %1 (%2)").arg(AddressText(at), q(line().portName())));
    profile_.reset();
    view_->clear();
    say(SaveProfileDialog::tr("正在读取…"));
    run(
        [this, at](ToolTask& task) {
            // The wall time is taken right after the read, in the task, and becomes the profile's
            // saved time.
            auto state = client::ModuleClient(task.transport(), at.station, ReplyWait).all();
            task.post([this, state, time = task.clock().wallTime()] { showRead(state, time); });
        },
        [this](bool cancelled) {
            if (cancelled) say(SaveProfileDialog::tr("读取已取消"));
        });
}

// Has three outcomes: the read failed, the module holds values that a profile cannot express, or
// there is a profile to save. The first two return early and leave profile_ empty, as read() left
// it.
void SaveProfileDialog::showRead(const client::Result<client::ModuleState>& read,
                                 std::chrono::system_clock::time_point at) {
    if (const auto* failure = std::get_if<client::Failure>(&read)) return say(FailureText(*failure));
    const auto& state = std::get<client::ModuleState>(read);
    // Gives either the profile or the list of values that cannot be saved. One such value is
    // enough to refuse the whole, so a file is not written with settings silently missing.
    const auto saved = commission::ProfileOf(state, isoTime(at).toStdString());
    if (const auto* unsaved = std::get_if<std::vector<commission::ProfileValue>>(&saved))
        return say(
            SaveProfileDialog::tr("模块中的 %1 无法保存到配置文件; 未保存").arg(ValuesLabel(*unsaved)));
    profile_ = std::get<Profile>(saved);
    view_->show(*profile_);
    say(SaveProfileDialog::tr("已读取站地址 %1 (识别码 %2); 可以保存")
            .arg(state.station)
            .arg(state.identifier));
}

// Writes the profile from the last successful read without asking the module again. Giving up the
// file dialog changes nothing, so the same profile can still be saved afterwards.
void SaveProfileDialog::save() {
    if (!profile_) return;
    // Station 5 suggests "tmx810-5.ini"; a profile without a station suggests 0.
    const QString suggested = QStringLiteral("tmx810-%1.ini").arg(profile_->line.station.value_or(0));
    const QString path = prompts_.fileToSave(this, suggested);
    if (path.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // profile survives a failed write.
    QSaveFile file(path);
    const QByteArray text = QByteArray::fromStdString(commission::ProfileText(*profile_));
    // The steps run in this order and stop at the first failure, which errorString() then
    // describes. A write shorter than the text counts as a failure, and without the commit nothing
    // would appear under the chosen name.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return say(SaveProfileDialog::tr("无法写入 %1: %2").arg(path, file.errorString()));
    say(SaveProfileDialog::tr("已保存到 %1").arg(path));
}

// Saving needs both an idle dialog and a profile; reading needs only the first.
void SaveProfileDialog::updateControls() {
    read_->setEnabled(!busy());
    save_->setEnabled(!busy() && profile_.has_value());
}

ApplyProfileDialog::ApplyProfileDialog(ToolLine& line, QWidget* parent, ToolPrompts prompts)
    : ToolDialog(line, ApplyProfileDialog::tr("应用模块配置"), parent),
      prompts_(std::move(prompts)),
      file_(new QLabel(ApplyProfileDialog::tr("未选择文件"))),
      view_(new ProfileView),
      changes_(new QLabel),
      report_(new QPlainTextEdit) {
    open_ = addButton(ApplyProfileDialog::tr("选择文件…"), "open");
    apply_ = addButton(ApplyProfileDialog::tr("应用"), "apply");
    file_->setObjectName("file");
    file_->setWordWrap(true);
    changes_->setObjectName("changes");
    changes_->setWordWrap(true);
    report_->setObjectName("report");
    report_->setReadOnly(true);
    report_->setPlaceholderText(ApplyProfileDialog::tr("应用的结果"));
    // Keeps the report from taking height from the channel table; longer reports scroll.
    report_->setMaximumHeight(90);
    body()->addWidget(file_);
    body()->addWidget(view_, 1);
    body()->addWidget(changes_);
    body()->addWidget(report_);
    // Giving up the file dialog keeps the profile already loaded, because load() is what clears
    // it.
    connect(open_, &QPushButton::clicked, this, [this] {
        const QString path = prompts_.fileToOpen(this);
        if (!path.isEmpty()) load(path);
    });
    connect(apply_, &QPushButton::clicked, this, &ApplyProfileDialog::apply);
    resize(440, sizeHint().height());
    updateControls();
}

// Replaces whatever was shown. All earlier state is dropped before the file is opened, and
// profile_ is set only after the file has been read, parsed and checked, so each early return
// leaves a dialog with nothing to apply.
void ApplyProfileDialog::load(const QString& path) {
    profile_.reset();
    module_.reset();
    view_->clear();
    changes_->clear();
    report_->clear();
    file_->setText(path);
    // Must come before the early returns: it turns off the apply button that an earlier good file
    // had enabled.
    updateControls();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return say(ApplyProfileDialog::tr("无法读取 %1: %2").arg(path, file.errorString()));
    auto parsed = commission::ParseProfile(file.readAll().toStdString());
    if (const auto* error = std::get_if<commission::ProfileError>(&parsed))
        return say(ApplyProfileDialog::tr("%1%2: %3; 未发送任何数据")
                       .arg(path, error->line ? ":" + QString::number(error->line) : QString(),
                            ProfileErrorLabel(*error)));
    const Profile loaded = std::get<Profile>(parsed);
    // The window has no force: an offset outside the documented range is refused here.
    if (const auto refused = commission::OffsetsRefused(loaded, false); !refused.empty())
        return say(ApplyProfileDialog::tr("%1: %2 超出说明书的范围 -12.8 至 12.7 ℃; 未发送任何数据")
                       .arg(path, ValuesLabel(refused)));
    profile_ = loaded;
    // From here on profile_ is set, which showChanges() relies on when it dereferences it. The
    // first list of changes compares with the window's settings; a second follows once the module
    // has been read.
    view_->show(*profile_);
    showChanges();
    say(ApplyProfileDialog::tr("将写入所示的值, 每个值写入后读回检查"));
    updateControls();
    // Comes last because it is optional: the profile can already be applied, and a failed read
    // only makes the list of changes less complete.
    readModule();
}

// Reads the module, so that the dialog shows what the profile changes before anything is written.
void ApplyProfileDialog::readModule() {
    const commission::Address at = line().address();
    // The completion callback is empty because the posted function reports both success and
    // failure.
    run(
        [this, at](ToolTask& task) {
            // The client object is kept so that it can be asked, after the read, which station
            // answered. That station is stored with the state, not the one the request was
            // addressed to.
            client::ModuleClient module(task.transport(), at.station, ReplyWait);
            auto state = module.all();
            const commission::Address answering{at.line, module.answeredBy()};
            task.post([this, state, answering] {
                // module_ stays empty on failure, so lineChanges() goes on comparing with the
                // window's settings.
                if (const auto* failure = std::get_if<client::Failure>(&state))
                    return say(ApplyProfileDialog::tr("无法读取模块 (%1); 应用时逐项写入并读回")
                                   .arg(FailureText(*failure)));
                module_ = ModuleNow{std::get<client::ModuleState>(state), answering};
                showChanges();
                say(ApplyProfileDialog::tr("已读取模块; 应用时写入所示的值, 每个值写入后读回检查"));
            });
        },
        {});
}

// Writes the line settings first and, once the module has been read, the channel differences below
// them. Requires profile_.
void ApplyProfileDialog::showChanges() {
    const QStringList changes = lineChanges();
    QString text = changes.isEmpty() ? ApplyProfileDialog::tr("站地址与通讯参数不变")
                                     : ApplyProfileDialog::tr("将更改 %1: 模块将重新启动, 并在新设置下查找")
                                           .arg(changes.join(QStringLiteral(", ")));
    if (module_) {
        QStringList values;
        // Only types and offsets are taken from this list. The line settings are already covered
        // by lineChanges(), which compares with where the module answers, not with what it holds.
        for (const commission::Change& c : commission::ChangesOf(module_->state, *profile_))
            if (c.now.key == commission::Key::Type || c.now.key == commission::Key::Offset)
                values << QStringLiteral("%1 %2 → %3")
                              .arg(KeyLabel(c.now), ValueLabel(c.now), ValueLabel(c.wanted));
        text += values.isEmpty()
                    ? ApplyProfileDialog::tr("\n通道的值与模块相同")
                    : ApplyProfileDialog::tr("\n与模块不同: ") + values.join(QStringLiteral(", "));
    }
    changes_->setText(text);
    // Tall enough for the list, so that the channel table keeps every row in view.
    resize(width(), std::max(height(), sizeHint().height()));
}

// Requires profile_. Besides the text shown, the result decides whether apply() asks first: an
// empty list means no question.
QStringList ApplyProfileDialog::lineChanges() const {
    QStringList changes;
    if (module_) {
        // What the module holds, and what it holds but does not answer at yet, are both carried through.
        const commission::Address to{
            commission::LineOf(profile_->line, module_->state),
            static_cast<std::uint8_t>(profile_->line.station.value_or(module_->state.station))};
        for (commission::Key key : {commission::Key::Station, commission::Key::Baud, commission::Key::Parity,
                                    commission::Key::StopBits}) {
            // Both sides go through AnsweringCode, so the comparison is between codes of the same
            // kind.
            const commission::ProfileValue now{key, 0, commission::AnsweringCode(key, module_->at)};
            const commission::ProfileValue wanted{key, 0, commission::AnsweringCode(key, to)};
            if (now != wanted)
                changes
                    << QStringLiteral("%1 %2 → %3").arg(KeyLabel(now), ValueLabel(now), ValueLabel(wanted));
        }
        return changes;
    }
    const commission::Address from = line().address();
    const commission::LineProfile& to = profile_->line;
    // Lists a setting only if the profile has it and it differs. With the window at station 1, a
    // profile with 5 gives "1 → 5"; one with 1, or with no station, gives nothing.
    const auto change = [&](commission::Key key, std::uint16_t was, const std::optional<std::uint16_t>& now) {
        const commission::ProfileValue before{key, 0, was};
        if (now && *now != was)
            changes << QStringLiteral("%1 %2 → %3")
                           .arg(KeyLabel(before), ValueLabel(before), ValueLabel({key, 0, *now}));
    };
    change(commission::Key::Station, from.station, to.station);
    change(commission::Key::Baud, commission::AnsweringCode(commission::Key::Baud, from), to.baudCode);
    change(commission::Key::Parity, modbus::CodeOf(from.line.parity), to.parityCode);
    change(commission::Key::StopBits, modbus::CodeOf(from.line.stopBits), to.stopBitsCode);
    return changes;
}

// Line changes need a yes first; a profile that touches only the channels is applied without a
// question. The starting address is taken before the question, and the task uses that same
// address.
void ApplyProfileDialog::apply() {
    if (!profile_ || !lineAvailable()) return;
    const commission::Address from = line().address();
    const QStringList changes = lineChanges();
    if (!changes.isEmpty() &&
        !prompts_.confirm(
            this, ApplyProfileDialog::tr(
                      "将更改 %1。\n模块将重新启动, 并在新设置下查找; 串口面板随后改用新设置。\n是否继续?")
                      .arg(changes.join(QStringLiteral(", ")))))
        return say(ApplyProfileDialog::tr("未应用: 未发送任何数据"));
    report_->clear();
    // Emptied so that the completion callback can tell a report of this run from that of an
    // earlier one.
    done_.reset();
    say(ApplyProfileDialog::tr("正在应用…"));
    // The profile is copied into the task, which therefore does not depend on profile_ while it
    // runs.
    run(
        [this, from, profile = *profile_](ToolTask& task) {
            const auto report = commission::ApplyProfile(task.transport(), task.clock(), from, profile,
                                                         commission::ApplyPlan{});
            task.post([this, report] { done_ = report; });
        },
        [this](bool cancelled) {
            // The report goes first because it sets the message that the cancellation note is then
            // put in front of through said().
            if (done_) showReport(*done_);
            if (cancelled) say(ApplyProfileDialog::tr("应用已取消; ") + said());
        });
}

// Shows the report and makes the window follow the module. The earlier reading is dropped, since
// the apply may have changed what it describes.
void ApplyProfileDialog::showReport(const commission::ApplyReport& report) {
    report_->setPlainText(ApplyText(report));
    module_.reset();
    // True when the module's whereabouts are known, at the new settings or the old. Only then does
    // the window take over report.at; for a lost module that address appears in the message only
    // and the window's settings stay.
    const bool moved =
        report.where() == commission::Whereabouts::AtNew || report.where() == commission::Whereabouts::AtOld;
    if (moved) line().use(report.at);
    QString outcome = report.ok() ? ApplyProfileDialog::tr("已应用") : ApplyProfileDialog::tr("应用未完成");
    if (report.where() == commission::Whereabouts::Lost)
        outcome = ApplyProfileDialog::tr("应用未完成: 找不到模块, 最后见于 %1").arg(AddressText(report.at));
    else if (moved)
        outcome += ApplyProfileDialog::tr("; 串口面板已改用 %1").arg(AddressText(report.at));
    say(outcome);
}

// After a refused file profile_ is empty, so applying stays off until another file loads.
void ApplyProfileDialog::updateControls() {
    open_->setEnabled(!busy());
    apply_->setEnabled(!busy() && profile_.has_value());
}

}  // namespace tools
