#include "module/ModuleTexts.h"

#include <map>

namespace ModuleTexts {
namespace {
std::map<std::string, std::string> makeAccepts() {
    std::map<std::string, std::string> texts{
        {"Slaveaddr", "站地址请输入-2147483648~2147483647之间的数字"},
        {"fhGPRSaddr", "站地址设置请输入0~65535之间的整数"},
    };
    for (int n = 1; n <= 8; ++n)
        texts["just" + std::to_string(n)] = "CH" + std::to_string(n) + "偏移值请输入-3276.8~3276.7之间的数字";
    return texts;
}
}  // namespace

const std::string& Accepts(const std::string& box) {
    static const std::map<std::string, std::string> texts = makeAccepts();
    return texts.at(box);
}
}  // namespace ModuleTexts
