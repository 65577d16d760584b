// The message texts of the module panels.
#pragma once
#include <string>

namespace ModuleTexts {
// A baud-rate, parity or stop-bit write with no entry chosen.
inline constexpr const char* ChooseFirst = "请先选择\r\n";
// A temperature whose sensor has failed.
inline constexpr const char* SensorFailed = "错误";
// The module echoed the reset code.
inline constexpr const char* ResetDone = "复位成功";

// What the box accepts, said when its entry cannot be sent: the target station `Slaveaddr`, the new
// station address `fhGPRSaddr`, the offsets `just1` ... `just8`.
const std::string& Accepts(const std::string& box);
}  // namespace ModuleTexts
