/*
 * Builds the main window from tables of control rows, then ties it to one port object that the
 * command path, the shared line, the module commands and the search all use. The constructor makes
 * the timers and controls first, because Load hands them on by reference or looks them up by name.
 * Load then builds from the port object outwards, and Unload takes the same chain down in reverse.
 * Clicks change the port and the panel together, and userOpened_ records whether the user's own
 * opening is in force. Outcomes and failures go to the monitor as single lines.
 */
#include "app/frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "BuildSettings.h"
#include "app/PortOptions.h"
#include "app/SettingsStore.h"
#include "module/ModuleRequests.h"
#include "module/PanelLayout.h"
#include "protocol/LineWaits.h"
#include "protocol/Registers.h"
#include "serial/PortMap.h"

namespace {
constexpr double DefaultPt = 14.25;
const QString Config = QStringLiteral("Config");

// A translated text as the form tables and the monitor take it: UTF-8.
std::string said(const QString& text) { return text.toStdString(); }

// The port panel's rates: those of the module's baud-rate codes.
std::vector<std::string> RateTexts() {
    // The order of the rates matters beyond the display: the Baudrate setting stores a position in
    // this list, not a rate. Reordering the codes would make a remembered position select another
    // rate.
    std::vector<std::string> rates;
    for (std::int32_t rate : registers::BaudRates) rates.push_back(std::to_string(rate));
    return rates;
}

// Title and port panel; the module panels follow (ModuleControls), then the monitor. Built at each load,
// in the language of the run.
std::vector<ControlRow> HeadControls() {
    using K = ControlKind;
    // clang-format off
    return {
        {K::Label,  "Label5",       "",       said(frmMain::tr("TMX-810 调试软件")), 225,  120, 9840, 615, 27.75, true},
        {K::Frame,  "Frame1",       "",       said(frmMain::tr("通迅口")),       240,  840, 3810, 1095, 9},
        {K::List,   "ComboPort",    "Frame1", "",                             120,  240, 975,  300, 9},
        {K::List,   "Combt",        "Frame1", "",                             1200, 240, 1215, 330, 10.5, false,
         said(frmMain::tr("不支持43000")), RateTexts()},
        {K::List,   "StopBit",      "Frame1", "",                             2520, 240, 1215, 330, 10.5, false,
         said(frmMain::tr("PC端停止位不支持1.5位")), {"1", "2"}},
        {K::List,   "Parity",       "Frame1", "",                             2520, 600, 1215, 330, 10.5, false,
         said(frmMain::tr("校验")), {"None", "Odd", "Even"}},
        {K::Button, "cmdClosePort", "Frame1", said(frmMain::tr("关闭")),         480,  600, 555,  345, 9},
        {K::Button, "cmdOpenPort",  "Frame1", said(frmMain::tr("打开")),         1440, 585, 585,  345, 9},
        // The automatic search's button: hidden, beyond the frame's right edge, in the window's font.
        {K::Button, "Command1",     "Frame1", said(frmMain::tr("自动查找")),     4200, 225, 1335, 735, DefaultPt, false,
         said(frmMain::tr("请先关闭串口")), {}, false, /*visible=*/false},
    };
    // clang-format on
}

std::vector<ControlRow> MonitorControls() {
    using K = ControlKind;
    const QString lines = frmMain::tr("本软件不支持43000波特率") + "\r\n" +
                          frmMain::tr("自动查找功能只能接一个设备") + "\r\n" +
                          frmMain::tr("8种热电偶类型可选择，") + "\r\n" +
                          frmMain::tr("正负温测量，温度精确到一位小数点") + "\r\n";
    return {
        {K::Monitor, "txtMonitor", "", said(lines), 225, 8520, 9690, 1605, 9},
        // Over the monitor's upper right corner, in front of it (built after it).
        {K::Button, "Command23", "", "CLR", 8730, 8610, 825, 330},
    };
}

// The port panel's positions of stop bits and parity, which are also the port object's codes: stop bits
// 0 one, 1 two (the PC's port offers no 1.5); parity 0 none, 1 odd, 2 even.
std::optional<int> StopBitIndex(modbus::StopBits stopBits) {
    // 1.5 stop bits yields no value, which SetPortLine takes as a refusal before it touches the
    // port.
    switch (stopBits) {
        case modbus::StopBits::One:
            return 0;
        case modbus::StopBits::Two:
            return 1;
        case modbus::StopBits::OneAndHalf:
            break;
    }
    return std::nullopt;
}
// The cast holds only while the enum counts in the order of the Parity list: none 0, odd 1, even
// 2.
int ParityIndex(modbus::Parity parity) { return static_cast<int>(parity); }

// The controls that an open port disables and "关闭" enables again.
const char* const LineSettings[] = {"Command1", "Combt", "StopBit", "Parity"};

// Why a port did not open, as the monitor says it.
std::string Why(PortError error) {
    switch (error) {
        case PortError::NoDevice:
            return said(frmMain::tr("设备不存在 (未插入?)"));
        case PortError::NoPermission:
            return said(frmMain::tr("权限不足"));
        case PortError::InUse:
            return said(frmMain::tr("已被占用"));
        case PortError::RateRefused:
            return said(frmMain::tr("不支持该波特率"));
        case PortError::SettingRefused:
            return said(frmMain::tr("不支持该校验或停止位"));
        case PortError::Gone:
            return said(frmMain::tr("设备已断开"));
        case PortError::Rs485Refused:
            return said(frmMain::tr("不支持 RS-485 方向控制"));
        case PortError::Unreachable:
            return said(frmMain::tr("无法连接 (服务器未应答或拒绝连接)"));
        // An error without a text of its own still gives a line, so OpenFailure never ends in an
        // empty reason.
        default:
            return said(frmMain::tr("无法打开"));
    }
}

// What a user who may not open a device does about it: join the group that owns it, then log in again,
// or let the package's udev rule grant the logged-in user the adapter.
std::string PermissionFix(const QString& device) {
    // OpenFailure appends this text to its line, so an unknown group adds nothing to it. The one
    // argument fills both places marked %1, the group's name and the usermod command.
    const QString group = PortMap::groupOf(device);
    if (group.isEmpty()) return {};
    return said(frmMain::tr(" (设备属于用户组 %1: 执行 sudo usermod -aG %1 $USER, 然后重新登录; "
                            "或安装 udev 规则 70-tmx810-serial.rules 后重新插拔适配器)")
                    .arg(group));
}
}  // namespace

QIcon frmMain::Icon() { return QIcon(QStringLiteral(":/app/pictures/tmx810.ico")); }

// CustomizeWindowHint switches off the default title bar hints, so that only the ones listed here
// apply.
Qt::WindowFlags frmMain::WindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

frmMain::frmMain(AppContext& context)
    : QWidget(nullptr, WindowFlags()),
      context_(context),
      view_(this),
      timerPCComm_(context.makeTimer()),
      Timer1_(context.makeTimer()),
      replyWait_(context.makeTimer()) {
    setObjectName("frmMain");
    setWindowTitle(tr("TMX-810 热电偶型 调试软件 ") + build::MakerHostUpper + " V1.2");
    setWindowIcon(Icon());
    setFont(form::songti(DefaultPt));
    setFixedSize(form::px(10275), form::px(10395));
    // Centres the window, so it must follow setFixedSize: rect() has its final size only then. For
    // a 600 x 400 window on a free 1920 x 1080 screen, (959, 539) less (299, 199) puts the top
    // left corner at (660, 340).
    move(screen()->availableGeometry().center() - rect().center());

    // The controls must exist before anything below, since the monitor box, the title's colour,
    // the clicks and Load all look them up by name.
    form::build(this, HeadControls());
    form::build(this, ModuleControls());
    form::build(this, MonitorControls());
    monitor_ = std::make_unique<MonitorBox>(form::control<QPlainTextEdit>(this, "txtMonitor"));
    auto* title = form::control<QLabel>(this, "Label5");
    title->setAlignment(Qt::AlignCenter);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    title->setPalette(palette);

    const std::pair<const char*, void (frmMain::*)()> clicks[] = {
        {"cmdOpenPort", &frmMain::cmdOpenPort_Click},
        {"cmdClosePort", &frmMain::cmdClosePort_Click},
        {"Command23", &frmMain::Command23_Click},
        {"Command1", &frmMain::Command1_Click},
    };
    for (const auto& [name, handler] : clicks)
        connect(form::control<QPushButton>(this, name), &QPushButton::clicked, this, handler);

    // The timer is set up and stopped before Load, where the command path and the search control
    // are given it.
    Timer1_->setEnabled(false);
    Timer1_->setInterval(static_cast<int>(Waits.replySettle.count()));
    Load();
}

// Members go in reverse order of declaration: the subscriptions to the port object first, then the
// monitor box, then whatever Unload has not already released. The controls themselves go last,
// with the QWidget base.
frmMain::~frmMain() = default;

void frmMain::Load() {
    AllowMonitor_ = true;
    oComm_ = std::make_unique<cComm>(context_.serial, context_.ticks);
    // Stop bits and parity are not remembered between runs: each load starts with position 0 in
    // both lists, 1 stop bit and no parity.
    view_.setListIndex("StopBit", 0);
    view_.setListIndex("Parity", 0);
    oComm_->InitObject(*timerPCComm_);
    // The command path subscribes to Timer1 here, before any search engine can: see CommandLink.
    link_ = std::make_unique<CommandLink>(*oComm_, *Timer1_, *replyWait_, *this, context_.messenger);
    // The line is built after the command path, which then gets a plain pointer to it. Unload must
    // therefore take that pointer back before it releases the line.
    line_ = std::make_unique<SharedLine>(*oComm_, *timerPCComm_, context_.ticks);
    link_->shareWith(line_.get());
    commands_ = std::make_unique<PanelLogic>(view_, *link_, context_.messenger);
    panels_ = std::make_unique<QtPanelBinding>(this, *commands_);
    search_ = std::make_unique<SearchControl>(*oComm_, *Timer1_, context_.loop, *link_, view_,
                                              [this](const std::string& line) { AppendMonitor(line); });
    // Both subscriptions look at userOpened_ when the event comes, so a port that the user has not
    // opened, or has closed again, is lost and found without a word.
    lost_ = oComm_->OnLost.subscribe([this] {
        if (userOpened_) AppendMonitor(said(tr("串口已断开: ")) + PortLabel(oComm_->PortNumber()));
    });
    back_ = oComm_->OnBack.subscribe([this] {
        if (userOpened_) AppendMonitor(said(tr("串口已重新连接: ")) + PortLabel(oComm_->PortNumber()));
    });
    SetButtonState();
    // The port map is brought up to date before its entries are reported and the list is filled,
    // so that both show the same state. There may be no map at all.
    if (context_.ports) context_.ports->refresh();
    SayPortSettings();
    UsePortOptions();
    ListPorts();
    // The rate is stored as a position counted from 0, while the port's position is counted from
    // 1. Without a stored rate the fallback is the last one in the list.
    view_.setListIndex("Combt",
                       context_.settings.GetNumber(Config, "Baudrate", view_.listCount("Combt") - 1));
}

// With no port found, a message box is shown and the list and its selection stay as they were.
// Otherwise the list is filled anew and the stored position, counted from 1, is applied: a stored
// 2 selects index 1.
void frmMain::ListPorts() {
    std::vector<std::int32_t> ports;
    const int found = oComm_->GetComPortList(ports);
    if (found == 0) {
        context_.messenger.show({said(tr("未发现串口!")), said(tr("警告")), MessageIcon::Information});
        return;
    }
    auto* list = form::control<QComboBox>(this, "ComboPort");
    list->clear();
    for (int i = 0; i < found; ++i) {
        // The item's text must stay the bare port name, because cmdOpenPort_Click turns it back
        // into a number. The device behind it therefore goes into the tooltip.
        list->addItem(QString::fromStdString(PortNumbering::NameOf(ports[i])));
        list->setItemData(i, context_.portDevice(ports[i]), Qt::ToolTipRole);
    }
    // A stored position beyond the list selects nothing, like no stored position.
    view_.setListIndex("ComboPort", context_.settings.GetNumber(Config, "ComPort", found) - 1);
}

// Each [Ports] entry that is not used, and each named device that is not there, once.
void frmMain::SayPortSettings() {
    if (!context_.ports) return;
    for (const auto& [entry, why] : context_.ports->unusable())
        AppendMonitor(said(tr("串口设置未使用: ") + entry + ": " + why));
    // Both texts go into one arg call, which replaces the markers in a single pass: a percent sign
    // in a device's name is not taken for a marker.
    for (const int n : context_.ports->absent())
        AppendMonitor(said(tr("串口设备不在: %1: 未插入, %2 为它保留")
                               .arg(QString::fromStdString(PortLabel(n)),
                                    QString::fromStdString(PortNumbering::NameOf(n)))));
}

void frmMain::UsePortOptions() {
    // Runs at load, before the user can open a port, so the first opening already has these
    // options. The RS-485 hook may be unset and is then skipped.
    const PortOptions options = ReadPortOptions(context_.settings);
    oComm_->SetEcho(options.echo);
    if (context_.useRs485) context_.useRs485(options.rs485);
    for (const std::string& line : options.unusable) AppendMonitor(line);
}

std::string frmMain::PortLabel(std::int32_t port) const {
    const std::string com = PortNumbering::NameOf(port);
    const std::string device = DeviceOf(port);
    return device.empty() ? com : com + " (" + device + ")";
}

std::string frmMain::DeviceOf(std::int32_t port) const {
    const std::string device = context_.portDevice(port).toStdString();
    return device == PortNumbering::NameOf(port) ? "" : device;
}

std::string frmMain::OpenFailure(std::int32_t result) const {
    const std::int32_t port = oComm_->PortNumber();
    // A refused rate is known from the result of OpenComm; for every other failure the port
    // object's last error gives the reason.
    const PortError error = result == cComm::RateRefused ? PortError::RateRefused : oComm_->LastError();
    std::string line = said(tr("打开失败: ")) + PortLabel(port) + ": " + Why(error);
    if (error == PortError::NoPermission) line += PermissionFix(context_.portDevice(port));
    return line;
}

void frmMain::SetButtonState() {
    // Follows the port's real state rather than a click's intention, so it must be called after
    // each opening, failed opening or closing.
    const bool open = oComm_->PortOpen();
    view_.setEnabled("ComboPort", !open);
    view_.setEnabled("cmdOpenPort", !open);
    view_.setEnabled("cmdClosePort", open);
}

void frmMain::SetLineSettingsEnabled(bool enabled) {
    for (const char* name : LineSettings) view_.setEnabled(name, enabled);
}

void frmMain::cmdOpenPort_Click() {
    const int position = view_.listIndex("ComboPort");
    // Without a selection nothing is tried, and neither the settings nor the buttons change.
    if (position < 0) return AppendMonitor(said(tr("打开失败: 未选择串口")));
    const int ComPort = PortNumbering::NumberOf(view_.text("ComboPort")).value_or(0);
    const int Baudrate = QString::fromStdString(view_.text("Combt")).toInt();
    // A port that does not open leaves the panel as after load, and one monitor line says why.
    const std::int32_t result =
        oComm_->OpenComm(ComPort, Baudrate, view_.listIndex("StopBit"), view_.listIndex("Parity"));
    SetButtonState();
    // Both choices are remembered even when the port did not open. The third port, index 2, is
    // stored as "3", and ListPorts takes the 1 off again.
    context_.settings.SaveSetting(Config, "ComPort", QString::number(position + 1));
    context_.settings.SaveSetting(Config, "Baudrate", QString::number(view_.listIndex("Combt")));
    // Taken from the port itself, so after a failed opening the line settings stay enabled for
    // another try.
    userOpened_ = oComm_->PortOpen();
    SetLineSettingsEnabled(!userOpened_);
    if (result != cComm::Opened) AppendMonitor(OpenFailure(result));
}

void frmMain::cmdClosePort_Click() {
    // Cleared before the port closes, so that lost_ and back_ stay silent whatever the closing
    // raises. Work waiting for the line is cancelled while the port object is still open.
    userOpened_ = false;
    line_->cancelAll();
    oComm_->CloseComm();
    SetButtonState();
    SetLineSettingsEnabled(true);
}

void frmMain::Command23_Click() { monitor_->setText(QStringLiteral(" ")); }

// Unload leaves monitor_ in place, so lines can still be added while the window closes and
// afterwards.
void frmMain::AppendMonitor(const std::string& text) { monitor_->append(QString::fromStdString(text)); }

std::string frmMain::MonitorText() const {
    // Relies on the monitor's text having bare LF line ends; a CR LF in it would come out as CR CR
    // LF.
    return monitor_->text().replace('\n', QStringLiteral("\r\n")).toStdString();
}

void frmMain::Command1_Click() {
    // Lets the search see adapters plugged in since load. The list in ComboPort is not filled
    // again here.
    if (context_.ports) context_.ports->refresh();
    search_->Command1_Click();
}

void frmMain::DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) {
    commands_->DecodeReply(kind, RecvBuf);
}

std::optional<std::string> frmMain::ToolsUnavailable() const {
    // The search is asked first, so that its reason wins when the user has no port open either.
    // After Unload the search is gone and userOpened_ is false, so the tools still get a reason.
    if (Searching()) return said(tr("自动查找进行中"));
    if (!userOpened_) return said(tr("串口未打开"));
    return std::nullopt;
}

client::LineSettings frmMain::PanelLine() const {
    const auto stopBits = view_.listIndex("StopBit") == 1 ? client::StopBits::Two : client::StopBits::One;
    // An empty selection, -1, is clamped to 0 and counts as no parity; likewise any stop bit
    // position other than 1 counts as one stop bit. The cast needs client::Parity to count in the
    // list's order.
    const auto parity = static_cast<client::Parity>(std::clamp(view_.listIndex("Parity"), 0, 2));
    return {QString::fromStdString(view_.text("Combt")).toInt(), parity, stopBits};
}

std::string frmMain::LineLabel() const { return PortName() + " " + client::Describe(PanelLine()); }

std::string frmMain::PortName() const { return PortNumbering::NameOf(oComm_->PortNumber()); }

std::string frmMain::DeviceName() const { return DeviceOf(oComm_->PortNumber()); }

void frmMain::ShowOnPanels(const modbus::Request& request, const ByteArray& reply) {
    // A reply to a request that no panel shows is dropped silently.
    if (const auto kind = PanelKindOf(request)) DecodeReply(*kind, reply);
}

bool frmMain::SetPortLine(const modbus::LineSettings& line) {
    const auto stopBits = StopBitIndex(line.stopBits);
    // An unsupported stop bit setting ends the expression here, before SetLine is called.
    return stopBits && oComm_->SetLine(line.baud, *stopBits, ParityIndex(line.parity));
}

bool frmMain::UseLine(const modbus::LineSettings& line) {
    const int rate = form::control<QComboBox>(this, "Combt")->findText(QString::number(line.baud));
    // The rate is looked up before the port is touched, so a rate missing from the list leaves the
    // port as it was. The panel follows only after the port has accepted the line, which also
    // proves that StopBitIndex has a value below: two stop bits select position 1.
    if (rate < 0 || !SetPortLine(line)) return false;
    view_.setListIndex("Combt", rate);
    view_.setListIndex("StopBit", *StopBitIndex(line.stopBits));
    view_.setListIndex("Parity", ParityIndex(line.parity));
    context_.settings.SaveSetting(Config, "Baudrate", QString::number(rate));
    return true;
}

void frmMain::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    Unload();
}

void frmMain::Unload() {
    if (unloaded_) return;
    // Set before Unloading is raised, so that a handler that closes the window again does not
    // start a second unload. Handlers of that event still find the port object and the line alive.
    unloaded_ = true;
    Unloading.raise();
    userOpened_ = false;
    oComm_->CloseComm();
    search_.reset();  // releases a running search's engine
    panels_.reset();
    commands_.reset();
    // The command path outlives the line by one step and must not keep a pointer to it.
    link_->shareWith(nullptr);
    line_.reset();
    link_.reset();
    oComm_.reset();
    // The window stays, hidden: nothing of it may tick on.
    Timer1_->setEnabled(false);
    replyWait_->setEnabled(false);
    // Raised last, when the port object and all that was built on it are gone. From here on
    // oComm(), link(), line(), commands() and search() have nothing to refer to and must not be
    // called.
    Unloaded.raise();
}
