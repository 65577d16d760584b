// The message texts of the module panels.
#pragma once
#include <string>

#include "platform/Texts.h"

namespace ModuleTexts {
// A baud-rate, parity or stop-bit write with no entry chosen.
inline constexpr const char* ChooseFirst = TMX_TEXT("ModuleTexts", "请先选择\r\n");
// A temperature whose sensor has failed.
inline constexpr const char* SensorFailed = TMX_TEXT("ModuleTexts", "错误");
// The module echoed the reset code.
inline constexpr const char* ResetDone = TMX_TEXT("ModuleTexts", "复位成功");

// One of the texts above in the language of the run.
inline std::string Said(const char* text) { return texts::Tr("ModuleTexts", text); }

// What the box accepts, said when its entry cannot be sent: the target station `Slaveaddr`, the new
// station address `fhGPRSaddr`, the offsets `just1` ... `just8`.
std::string Accepts(const std::string& box);
}  // namespace ModuleTexts
