// The texts' seam: the Chinese source without a lookup, the lookup's text with one, and patterns whose
// arguments may stand in another order in a translation.
#include <gtest/gtest.h>

#include "platform/Texts.h"

TEST(Texts, ArgFillsEachPlaceWithItsArgumentWhereverItStands) {
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* text;
    } cases[] = {
        {"读取%1", {"CH1"}, "读取CH1"},
        {"COM-%1, 波特率 = %2", {"3", "9600"}, "COM-3, 波特率 = 9600"},
        {"%2 at %1", {"COM3", "9600"}, "9600 at COM3"},
        {"%1%1", {"a"}, "aa"},
        {"100% %1", {"sure"}, "100% sure"},
        {"%3 left alone", {"a"}, "%3 left alone"},
        {"ends with %", {}, "ends with %"},
        {"%1 holds %2", {"%2", "x"}, "%2 holds x"},  // an argument is not read again
    };
    for (const auto& c : cases) EXPECT_EQ(texts::Arg(c.pattern, c.args), c.text) << c.pattern;
}

TEST(Texts, TrGivesTheSourceUntilALookupIsSetThenTheLookupsText) {
    ASSERT_EQ(texts::lookup, nullptr);
    EXPECT_EQ(texts::Tr("CommandLink", "接收: "), "接收: ");
    texts::lookup = [](const char* context, const char* source) {
        return std::string(context) + "|" + source;
    };
    EXPECT_EQ(texts::Tr("CommandLink", "接收: "), "CommandLink|接收: ");
    texts::lookup = nullptr;
}
