/*
 * Computes the complete control table of the module panels in the current language, and names the
 * buttons of each channel. Small helpers build single rows, the three add functions lay out the
 * eight-channel panels, and makeControls joins these with the smaller panels. ModuleControls keeps
 * one finished table per language. Control names tie the rows to the request tables, so a renamed
 * control must be renamed there as well.
 */
#include "module/PanelLayout.h"

#include <map>

#include "platform/Texts.h"
#include "protocol/Registers.h"

// The position in this list is the code written to the register, so unsupported codes keep a
// placeholder instead of being left out. Were one skipped, each later rate would select the wrong
// code. The text is stored untranslated here, because this runs during static initialisation;
// shownBauds translates it.
const std::vector<std::string> lists::Bauds = [] {
    std::vector<std::string> texts;
    for (std::size_t code = 0; code < registers::BaudRates.size(); ++code)
        texts.push_back(registers::BaudCode.written->min > static_cast<std::int32_t>(code)
                            ? "不支持"
                            : std::to_string(registers::BaudRates[code]));
    return texts;
}();

namespace {
using K = ControlKind;

constexpr double PanelPt = 10.5;
constexpr double SmallPt = 9;
// The window's default font, named on the controls inside a frame, which would otherwise take their
// frame's font.
constexpr double WindowPt = 14.25;

// Frames have an empty parent, so their places count from the window, while the controls inside
// count from the frame.
ControlRow frame(std::string name, std::string caption, int left, int top, int width, int height) {
    return {K::Frame, std::move(name), "", std::move(caption), left, top, width, height, PanelPt};
}

ControlRow button(std::string name, std::string parent, std::string caption, int left, int top, int width,
                  int height, double pt = WindowPt) {
    return {K::Button, std::move(name), std::move(parent), std::move(caption), left, top, width, height, pt};
}

// All text boxes share a height of 375 twips, the same as the buttons beside them, so one `top`
// lines up a whole row.
ControlRow textBox(std::string name, std::string parent, std::string text, int left, int top, int width) {
    ControlRow controlRow{K::TextBox, std::move(name), std::move(parent), std::move(text), left, top, width,
                          375,        WindowPt};
    controlRow.centred = true;
    return controlRow;
}

ControlRow list(ControlKind kind, std::string name, std::string parent, std::string text, int left, int top,
                int width, std::vector<std::string> items) {
    // Here the fixed numbers are the height, 330, and the font size. The caller picks the kind:
    // List for a fixed choice, EditList for one that can show a text such as "请选择" that is not
    // among its items.
    ControlRow controlRow{kind, std::move(name), std::move(parent), std::move(text), left, top, width,
                          330,  PanelPt};
    controlRow.items = std::move(items);
    return controlRow;
}

// The baud-rate codes as the list shows them: the rates the module does not take read "不支持".
std::vector<std::string> shownBauds() {
    // Works on a copy, so lists::Bauds stays the same whatever the language. Only the wording
    // changes, not the order, and the list index therefore remains the register code.
    std::vector<std::string> shown = lists::Bauds;
    // Entry 0 serves as the placeholder to compare with. This relies on code 0 lying below the
    // lowest writable code; if 0 became a real rate, that rate would be replaced and the
    // placeholders would stay untranslated.
    for (std::string& item : shown)
        if (item == lists::Bauds[0]) item = texts::Tr("PanelLayout", "不支持");
    return shown;
}

// Takes the row by value and returns it, so it can wrap any of the builders above inside an
// initialiser list.
ControlRow withTooltip(ControlRow controlRow, std::string tooltip) {
    controlRow.tooltip = std::move(tooltip);
    return controlRow;
}

void addTemperatureRows(std::vector<ControlRow>& c) {
    for (int n = 1; n <= registers::Channels; ++n) {
        // Rows are 450 twips apart, leaving 75 between controls 375 high. Channel 8 starts at 315
        // + 450 * 7 = 3465 and ends at 3840, just above the read-all button at 3960.
        const int top = 315 + 450 * (n - 1);
        // Serves as both the control name and the argument of the caption. The name must stay
        // "CH1" to "CH8", since the temperature reads fill boxes by these names.
        const std::string ch = "CH" + std::to_string(n);
        c.push_back(textBox(ch, "Frame3", "", 105, top, 975));
        c.push_back(button(ChannelRows()[n - 1].temperatureRead, "Frame3",
                           texts::Arg(texts::Tr("PanelLayout", "读取%1"), {ch}), 1200, top, 1335, 375));
    }
    c.push_back(
        button("Command12", "Frame3", texts::Tr("PanelLayout", "读取所有"), 405, 3960, 1665, 375, PanelPt));
}

void addOffsetRows(std::vector<ControlRow>& c) {
    for (int n = 1; n <= registers::Channels; ++n) {
        // Channel 8 starts at 3510 and ends at 3885, which still clears the buttons for all
        // channels at 3960.
        const int top = 360 + 450 * (n - 1);
        c.push_back(button(ChannelRows()[n - 1].offsetSet, "Frame2", texts::Tr("PanelLayout", "设置"), 135,
                           top, 855, 375));
        // The names "just1" to "just8" are also built in the request tables, and
        // ModuleTexts::Accepts cuts the channel number from them.
        c.push_back(withTooltip(textBox("just" + std::to_string(n), "Frame2", "0", 1095, top, 855),
                                texts::Tr("PanelLayout", "设置范围为(-12.8~12.7)")));
        c.push_back(button(ChannelRows()[n - 1].offsetRead, "Frame2", texts::Tr("PanelLayout", "读取"), 2175,
                           top, 855, 375));
    }
    // With top 0 it sits on the frame's caption line at the right edge: 2340 + 780 = 3120 of a
    // width of 3135. It only refills the boxes and sends nothing.
    c.push_back(button("Command24", "Frame2", "Reset", 2340, 0, 780, 330, SmallPt));
    c.push_back(
        button("Command19", "Frame2", texts::Tr("PanelLayout", "设置所有"), 135, 3960, 1350, 375, PanelPt));
    c.push_back(
        button("Command22", "Frame2", texts::Tr("PanelLayout", "读取所有"), 1620, 3960, 1395, 375, PanelPt));
}

void addTypeRows(std::vector<ControlRow>& c) {
    for (int n = 1; n <= registers::Channels; ++n) {
        // The first row does not follow the formula, which would give 405. The tops are 360, 855,
        // 1305 and so on, so the first gap is 495 and the others 450. Channel 8 ends at 3555 + 375
        // = 3930, above the buttons at 4050.
        const int top = n == 1 ? 360 : 405 + 450 * (n - 1);
        const std::string ch = "CH" + std::to_string(n);
        c.push_back(button(ChannelRows()[n - 1].typeSet, "Frame4", texts::Tr("PanelLayout", "设置"), 135, top,
                           735, 375));
        // The entry index is the type code sent to the module, so lists::Types must keep its
        // order: "K" is 0 and "S" is 3.
        c.push_back(list(K::EditList, "Array_type_" + ch, "Frame4", texts::Tr("PanelLayout", "请选择"), 990,
                         top, 1215, lists::Types));
        c.push_back(button(ChannelRows()[n - 1].typeRead, "Frame4",
                           texts::Arg(texts::Tr("PanelLayout", "读取%1"), {ch}), 2295, top, 1230, 375));
    }
    c.push_back(button("Command56", "Frame4", "Reset", 2835, 0, 780, 330, SmallPt));
    c.push_back(
        button("Command55", "Frame4", texts::Tr("PanelLayout", "设置所有"), 360, 4050, 1350, 375, PanelPt));
    c.push_back(
        button("Command54", "Frame4", texts::Tr("PanelLayout", "读取所有"), 1845, 4050, 1395, 375, PanelPt));
}

// A frame's row always comes before the rows that name it as parent. Keep to this when adding a
// panel, so that a form built from top to bottom finds the parent already there.
std::vector<ControlRow> makeControls() {
    std::vector<ControlRow> c{
        frame("Frame15", texts::Tr("PanelLayout", "站地址"), 6120, 960, 975, 810),
        withTooltip(textBox("Slaveaddr", "Frame15", "0", 105, 315, 735),
                    texts::Tr("PanelLayout", "需要配置的设备的站地址，广播请用0")),
        withTooltip(
            button("Command61", "", texts::Tr("PanelLayout", "复位通信参数"), 7320, 1200, 1335, 495, SmallPt),
            texts::Tr("PanelLayout",
                      "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1")),
        button("Command59", "", texts::Tr("PanelLayout", "重启模块"), 8760, 1080, 1335, 615, 0),
        frame("Frame3", texts::Tr("PanelLayout", "实时温度(℃)"), 225, 2025, 2895, 4500),
        withTooltip(frame("Frame2", texts::Tr("PanelLayout", "偏移值设置"), 3240, 2025, 3135, 4500),
                    "(-12.8-12.7)"),
        frame("Frame4", texts::Tr("PanelLayout", "传感器类型设置"), 6480, 1980, 3630, 4545),
    };
    // These three fill Frame3, Frame2 and Frame4, whose rows were added just above.
    addTemperatureRows(c);
    addOffsetRows(c);
    addTypeRows(c);
    // Each of these panels is a frame followed by its controls, with set on the left, the value in
    // the middle and read on the right. The module temperature and the ID can only be read, so
    // they have no set button.
    const std::vector<ControlRow> smallPanels{
        frame("Frame5", texts::Tr("PanelLayout", "站地址设置"), 225, 6615, 2910, 855),
        button("Command21", "Frame5", texts::Tr("PanelLayout", "设置"), 75, 360, 855, 375),
        textBox("fhGPRSaddr", "Frame5", "", 1035, 360, 855),
        button("Command20", "Frame5", texts::Tr("PanelLayout", "读取"), 1935, 360, 855, 375),

        frame("Frame7", texts::Tr("PanelLayout", "波特率"), 3240, 6615, 3135, 855),
        button("Command6", "Frame7", texts::Tr("PanelLayout", "设置"), 120, 360, 735, 375),
        withTooltip(list(K::List, "bt", "Frame7", "", 960, 360, 1215, shownBauds()),
                    texts::Tr("PanelLayout", "不支持43000")),
        button("Command7", "Frame7", texts::Tr("PanelLayout", "读取"), 2280, 360, 735, 375),

        frame("Frame6", texts::Tr("PanelLayout", "模块温度"), 6435, 6615, 3375, 855),
        textBox("NtcTemp", "Frame6", "", 240, 360, 2055),
        button("Command25", "Frame6", texts::Tr("PanelLayout", "读取"), 2400, 360, 855, 375),

        frame("Frame11", "ID", 240, 7560, 2895, 810),
        withTooltip(textBox("random_ID", "Frame11", "", 105, 315, 1695),
                    texts::Tr("PanelLayout", "随机ID，会重复")),
        button("Command58", "Frame11", texts::Tr("PanelLayout", "读取"), 1920, 315, 855, 375),

        frame("Frame24", texts::Tr("PanelLayout", "停止位"), 3240, 7560, 3135, 855),
        button("Command64", "Frame24", texts::Tr("PanelLayout", "设置"), 120, 360, 735, 375),
        withTooltip(list(K::List, "usart_stop", "Frame24", "", 960, 360, 1215, lists::StopBits),
                    texts::Tr("PanelLayout", "PC端不支持1.5，可使用2.0停止位测试")),
        button("Command65", "Frame24", texts::Tr("PanelLayout", "读取"), 2280, 360, 735, 375),

        frame("Frame23", texts::Tr("PanelLayout", "校验"), 6480, 7560, 3375, 795),
        button("Command60", "Frame23", texts::Tr("PanelLayout", "设置"), 120, 240, 735, 375),
        list(K::List, "usart_PS", "Frame23", "", 960, 240, 1455, lists::Parities),
        button("Command57", "Frame23", texts::Tr("PanelLayout", "读取"), 2520, 240, 735, 375),
    };
    c.insert(c.end(), smallPanels.begin(), smallPanels.end());
    return c;
}
}  // namespace

// The columns follow the fields of ChannelButtons, and the names run in no regular sequence. For
// channel 5, Command31 reads the temperature, Command38 sets the offset, Command39 reads it,
// Command47 sets the type and Command46 reads it. All fields have the same type, so two swapped
// names would still compile and turn a read into a write.
const std::array<ChannelButtons, 8>& ChannelRows() {
    static constexpr std::array<ChannelButtons, 8> rows{{
        {"Command8", "Command3", "Command2", "Command26", "Command27"},
        {"Command9", "Command13", "Command14", "Command41", "Command40"},
        {"Command10", "Command15", "Command16", "Command43", "Command42"},
        {"Command11", "Command17", "Command18", "Command45", "Command44"},
        {"Command31", "Command38", "Command39", "Command47", "Command46"},
        {"Command30", "Command37", "Command36", "Command49", "Command48"},
        {"Command29", "Command35", "Command34", "Command51", "Command50"},
        {"Command28", "Command33", "Command32", "Command53", "Command52"},
    }};
    return rows;
}

// Built once in each language the run uses; the tables stay, so that references into them do too.
const std::vector<ControlRow>& ModuleControls() {
    // A std::map leaves its elements in place when others are added, which keeps earlier
    // references valid. A vector of tables could move them.
    static std::map<std::string, const std::vector<ControlRow>> tables;
    auto table = tables.find(texts::language);
    // The table is built only after the search fails, because emplace would evaluate
    // makeControls() even for a known language. A reference fetched before a language change still
    // shows the former language, so callers must ask again.
    if (table == tables.end()) table = tables.emplace(texts::language, makeControls()).first;
    return table->second;
}
