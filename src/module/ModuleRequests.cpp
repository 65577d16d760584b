#include "module/ModuleRequests.h"

#include "BuildSettings.h"

namespace {
std::vector<std::string> channelNames(const std::string& stem) {
    std::vector<std::string> names;
    for (int n = 1; n <= 8; ++n) names.push_back(stem + std::to_string(n));
    return names;
}
}  // namespace

const std::vector<ReadRequest>& ReadRequests() {
    static const std::vector<ReadRequest> rows{
        {"Command8", 2, " 03 00 28 00 01", {"CH1"}},
        {"Command9", 3, " 03 00 29 00 01", {"CH2"}},
        {"Command10", 4, " 03 00 2A 00 01", {"CH3"}},
        {"Command11", 5, " 03 00 2B 00 01", {"CH4"}},
        {"Command31", 11, " 03 00 2C 00 01", {"CH5"}},
        {"Command30", 12, " 03 00 2D 00 01", {"CH6"}},
        {"Command29", 13, " 03 00 2E 00 01", {"CH7"}},
        {"Command28", 14, " 03 00 2F 00 01", {"CH8"}},
        {"Command12", 6, " 03 00 28 00 08", channelNames("CH")},
        {"Command2", 31, " 03 01 F4 00 01", {"just1"}},
        {"Command14", 32, " 03 01 F5 00 01", {"just2"}},
        {"Command16", 33, " 03 01 F6 00 01", {"just3"}},
        {"Command18", 34, " 03 01 F7 00 01", {"just4"}},
        {"Command39", 35, " 03 01 F8 00 01", {"just5"}},
        {"Command36", 36, " 03 01 F9 00 01", {"just6"}},
        {"Command34", 37, " 03 01 Fa 00 01", {"just7"}},
        {"Command32", 38, " 03 01 Fb 00 01", {"just8"}},
        {"Command22", 39, " 03 01 F4 00 08", channelNames("just")},
        {"Command27", 20, " 03 02 58 00 01", {}},
        {"Command40", 21, " 03 02 59 00 01", {}},
        {"Command42", 22, " 03 02 5a 00 01", {}},
        {"Command44", 23, " 03 02 5b 00 01", {}},
        {"Command46", 24, " 03 02 5c 00 01", {}},
        {"Command48", 25, " 03 02 5d 00 01", {}},
        {"Command50", 26, " 03 02 5e 00 01", {}},
        {"Command52", 27, " 03 02 5f 00 01", {}},
        {"Command54", 28, " 03 02 58 00 08", {}},
        {"Command20", 9, " 03 00 01 00 01", {"fhGPRSaddr"}},
        {"Command7", 10, " 03 00 03 00 01", {}},
        {"Command25", 8, " 03 00 05 00 01", {}},
        {"Command58", 15, " 03 00 21 00 01", {"random_ID"}},
        {"Command65", 50, " 03 00 22 00 01", {"usart_stop"}},
        {"Command57", 51, " 03 00 23 00 01", {"usart_PS"}},
    };
    return rows;
}

const std::vector<RegisterWrite>& RegisterWrites() {
    using E = Encoding;
    static const std::vector<RegisterWrite> rows{
        {"Command26", "Array_type_CH1", E::ListIndex, " 06 02 58 00 "},
        {"Command41", "Array_type_CH2", E::ListIndex, " 06 02 59 00 "},
        {"Command43", "Array_type_CH3", E::ListIndex, " 06 02 5a 00 "},
        {"Command45", "Array_type_CH4", E::ListIndex, " 06 02 5b 00 "},
        {"Command47", "Array_type_CH5", E::ListIndex, " 06 02 5c 00 "},
        {"Command49", "Array_type_CH6", E::ListIndex, " 06 02 5d 00 "},
        {"Command51", "Array_type_CH7", E::ListIndex, " 06 02 5e 00 "},
        {"Command53", "Array_type_CH8", E::ListIndex, " 06 02 5f 00 "},
        {"Command3", "just1", E::Offset, " 06 01 F4 "},
        {"Command13", "just2", E::Offset, " 06 01 F5 "},
        {"Command15", "just3", E::Offset, " 06 01 F6 "},
        {"Command17", "just4", E::Offset, " 06 01 F7 "},
        {"Command38", "just5", E::Offset, " 06 01 F8 "},
        {"Command37", "just6", E::Offset, " 06 01 F9 "},
        {"Command35", "just7", E::Offset, " 06 01 Fa "},
        {"Command33", "just8", E::Offset, " 06 01 Fb "},
        {"Command21", "fhGPRSaddr", E::Address, " 06 00 01 "},
        {"Command6", "bt", E::ChosenIndex, " 06 00 03 00 "},
        {"Command60", "usart_PS", E::ChosenIndex, " 06 00 23 00 "},
        {"Command64", "usart_stop", E::ChosenIndex, " 06 00 22 00 "},
    };
    return rows;
}

const std::vector<BlockWrite>& BlockWrites() {
    static const std::vector<BlockWrite> rows{
        {"Command55", channelNames("Array_type_CH"), Encoding::ListIndex, " 10 02 58 00 08 10 00 ", " 00 "},
        {"Command19", channelNames("just"), Encoding::Offset, " 10 01 F4 00 08 10 ", " "},
    };
    return rows;
}

const std::vector<CodeWrite>& CodeWrites() {
    static const std::vector<CodeWrite> rows{
        {"Command59", kinds::LogOnly, " 06 00 25 ", build::RestartCode},
        {"Command61", kinds::Reset, " 06 01 09 ", build::ResetCode},
    };
    return rows;
}

const std::vector<RefillButton>& RefillButtons() {
    static const std::vector<RefillButton> rows{
        {"Command56", channelNames("Array_type_CH"), {}},
        {"Command24", {}, channelNames("just")},
    };
    return rows;
}
