// The module's standard input cut into command lines, whatever the chunks it comes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLines.h"

namespace {

using sim::CommandLines;

// Every line the chunks give, as "text" or, when cut, "text...<full length>".
std::vector<std::string> linesOf(const std::vector<std::string>& chunks) {
    // One object takes all the chunks, because the tail of an unfinished line has to survive from
    // one `add` to the next: "fa", "il ", "3\nmend" gives "fail 3" only at the third.
    CommandLines input;
    std::vector<std::string> out;
    for (const std::string& chunk : chunks)
        for (const auto& line : input.add(chunk))
            out.push_back(line.cut() ? line.text.substr(0, 4) + "...<" + std::to_string(line.length) + ">"
                                     : line.text);
    return out;
}

TEST(CommandLines, AreCutAtEachNewlineWhateverTheChunks) {
    const struct {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    } cases[] = {
        {{"fail 3\n"}, {"fail 3"}},
        {{"fa", "il ", "3\nmend", " 3\n"}, {"fail 3", "mend 3"}},
        {{"quit\n\npower-cycle\n"}, {"quit", "", "power-cycle"}},
        {{"fail 3"}, {}},  // not a line until its newline comes
        {{"\n", "\n"}, {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.chunks), c.lines);
}

TEST(CommandLines, ALineLongerThanAnyCommandComesOutCutWithItsLength) {
    // A line of exactly `Longest` characters still comes out whole.
    const std::string longest(CommandLines::Longest, 'x');
    EXPECT_EQ(linesOf({longest + "\n"}), std::vector<std::string>{longest});
    // One character more and the text is clipped, while the length still counts the 'y'. The
    // command behind it must come out intact.
    EXPECT_EQ(
        linesOf({longest + "y\nfail 3\n"}),
        (std::vector<std::string>{"xxxx...<" + std::to_string(CommandLines::Longest + 1) + ">", "fail 3"}));
}

TEST(CommandLines, AMegabyteWithoutNewlineInSmallChunksIsOneLineAndTheNextCommandFollows) {
    CommandLines input;
    const std::string chunk(512, 'a');
    // No chunk holds a newline, so no call may return a line, although the input has long passed
    // the limit.
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(input.add(chunk).empty());
    // The leading newline ends the long line and the second one ends "quit", hence two lines from
    // one call.
    const auto lines = input.add("\nquit\n");
    ASSERT_EQ(lines.size(), 2u);
    // The length goes on counting after the text has stopped growing: 2048 * 512 = 1048576
    // characters.
    EXPECT_EQ(lines[0].length, 2048u * 512u);
    EXPECT_EQ(lines[0].text, std::string(CommandLines::Longest, 'a'));
    EXPECT_TRUE(lines[0].cut());
    EXPECT_EQ(lines[1].text, "quit");
    EXPECT_FALSE(lines[1].cut());
}

}  // namespace
