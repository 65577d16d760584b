#include <gtest/gtest.h>

#include <map>
#include <set>

#include "module/PanelLayout.h"
#include "protocol/Registers.h"

namespace {
const ControlRow& find(const std::string& name) {
    for (const auto& controlRow : ModuleControls())
        if (controlRow.name == name) return controlRow;
    throw std::out_of_range(name);
}
}  // namespace

TEST(ModuleControls, NamesAreUniqueAndEveryParentIsAFrameListedBefore) {
    std::set<std::string> frames, names;
    for (const auto& controlRow : ModuleControls()) {
        EXPECT_TRUE(names.insert(controlRow.name).second) << controlRow.name;
        EXPECT_TRUE(controlRow.parent.empty() || frames.count(controlRow.parent))
            << controlRow.name << " in " << controlRow.parent;
        if (controlRow.kind == ControlKind::Frame) frames.insert(controlRow.name);
    }
    EXPECT_EQ(frames.size(), 10u);
}

// A typo in a place or a row formula shows as a control sticking out of its frame or the window.
TEST(ModuleControls, EveryControlLiesInsideItsFrameAndTheFramesInsideTheWindow) {
    constexpr int WindowWidth = 10275, WindowHeight = 10395;
    for (const auto& controlRow : ModuleControls()) {
        const int width = controlRow.parent.empty() ? WindowWidth : find(controlRow.parent).width;
        const int height = controlRow.parent.empty() ? WindowHeight : find(controlRow.parent).height;
        EXPECT_GE(controlRow.left, 0) << controlRow.name;
        EXPECT_GE(controlRow.top, 0) << controlRow.name;
        EXPECT_LE(controlRow.left + controlRow.width, width) << controlRow.name;
        EXPECT_LE(controlRow.top + controlRow.height, height) << controlRow.name;
    }
}

TEST(ModuleControls, ChannelRowsStandOnTheirGridWithTheirChannelsNames) {
    const char* temperatureReads[] = {"Command8",  "Command9",  "Command10", "Command11",
                                      "Command31", "Command30", "Command29", "Command28"};
    const char* offsetSets[] = {"Command3",  "Command13", "Command15", "Command17",
                                "Command38", "Command37", "Command35", "Command33"};
    const char* typeReads[] = {"Command27", "Command40", "Command42", "Command44",
                               "Command46", "Command48", "Command50", "Command52"};
    const int typeTops[] = {360, 855, 1305, 1755, 2205, 2655, 3105, 3555};
    for (int n = 1; n <= 8; ++n) {
        const std::string ch = "CH" + std::to_string(n);
        const ControlRow& box = find(ch);
        const ControlRow& read = find(temperatureReads[n - 1]);
        EXPECT_EQ(box.top, 315 + 450 * (n - 1)) << ch;
        EXPECT_EQ(read.top, box.top) << ch;
        EXPECT_EQ(read.text, "读取" + ch);

        const ControlRow& offset = find("just" + std::to_string(n));
        EXPECT_EQ(offset.top, 360 + 450 * (n - 1)) << ch;
        EXPECT_EQ(offset.text, "0");
        EXPECT_EQ(offset.tooltip, "设置范围为(-12.8~12.7)");
        EXPECT_EQ(find(offsetSets[n - 1]).top, offset.top) << ch;

        const ControlRow& type = find("Array_type_" + ch);
        EXPECT_EQ(type.top, typeTops[n - 1]) << ch;
        EXPECT_EQ(type.kind, ControlKind::EditList);
        EXPECT_EQ(type.text, "请选择");
        EXPECT_EQ(type.items, lists::Types);
        EXPECT_EQ(find(typeReads[n - 1]).text, "读取" + ch);
        EXPECT_EQ(find(typeReads[n - 1]).top, type.top);
    }
}

TEST(ModuleControls, ListsHoldTheirValueListsWithNothingChosen) {
    EXPECT_EQ(find("bt").kind, ControlKind::List);
    EXPECT_EQ(find("bt").items.size(), 12u);
    EXPECT_EQ(find("bt").items[8], "43000");
    EXPECT_EQ(find("bt").tooltip, "不支持43000");
    EXPECT_EQ(find("usart_PS").items, (std::vector<std::string>{"NONE", "ODD", "EVEN"}));
    EXPECT_EQ(find("usart_stop").items, (std::vector<std::string>{"1.0", "1.5", "2.0"}));
}

// Controls in a frame name their font; one without would take the frame's 10.5 pt, not the window's.
// Panels and their lists are in 10.5 pt; text boxes and buttons name the window's 14.25 pt, which they would
// not inherit from their panel, except the buttons below; the buttons on the window itself take its font.
TEST(ModuleControls, EveryControlNamesItsFontAndTextBoxesAreCentred) {
    const std::map<std::string, double> buttonsOfTheirOwn = {
        {"Command12", 10.5}, {"Command19", 10.5}, {"Command22", 10.5},
        {"Command54", 10.5}, {"Command55", 10.5}, {"Command24", 9},
        {"Command56", 9},    {"Command61", 9},    {"Command59", 0},
    };
    for (const auto& controlRow : ModuleControls()) {
        SCOPED_TRACE(controlRow.name);
        double expected = 14.25;
        if (controlRow.kind == ControlKind::Frame || controlRow.kind == ControlKind::List ||
            controlRow.kind == ControlKind::EditList)
            expected = 10.5;
        if (const auto own = buttonsOfTheirOwn.find(controlRow.name); own != buttonsOfTheirOwn.end())
            expected = own->second;
        EXPECT_EQ(controlRow.fontPt, expected);
        if (controlRow.kind == ControlKind::TextBox) {
            EXPECT_TRUE(controlRow.centred);
        }
    }
}

// Every code the register map lets a setting take has its entry in the setting's list.
TEST(ModuleControls, ListsHoldAnEntryForEveryCodeTheMapTakes) {
    const struct {
        const Register& row;
        const std::vector<std::string>& list;
    } settings[] = {{registers::Types, lists::Types},
                    {registers::BaudCode, lists::Bauds},
                    {registers::StopBits, lists::StopBits},
                    {registers::Parity, lists::Parities}};
    for (const auto& s : settings) {
        EXPECT_EQ(s.row.written->max + 1, static_cast<int>(s.list.size())) << s.row.name;
        EXPECT_GE(s.row.written->min, 0) << s.row.name;
    }
    EXPECT_FALSE(registers::BaudCode.written->contains(8));
    EXPECT_EQ(lists::Bauds[8], "43000");
    EXPECT_FALSE(registers::BaudCode.written->contains(1));
    EXPECT_EQ(lists::Bauds[1], "不支持");
}
