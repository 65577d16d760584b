/*
 * Chooses the message that tells the user which input a given box accepts.
 */
#include "module/ModuleTexts.h"

namespace ModuleTexts {

std::string Accepts(const std::string& box) {
    if (box == "Slaveaddr") return texts::Tr("ModuleTexts", "站地址请输入-2147483648~2147483647之间的数字");
    if (box == "fhGPRSaddr") return texts::Tr("ModuleTexts", "站地址设置请输入0~65535之间的整数");
    // just1 ... just8
    return texts::Arg(texts::Tr("ModuleTexts", "CH%1偏移值请输入-3276.8~3276.7之间的数字"), {box.substr(4)});
}

}  // namespace ModuleTexts
