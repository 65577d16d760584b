// The commissioning core's results in the window's words: failures, profile values, where a module
// answers, the outcome of an apply and why a channel was not calibrated.
#pragma once
#include <QString>
#include <vector>

#include "commission/Apply.h"
#include "commission/Calibration.h"

namespace tools {

// "模块无回复", "模块拒绝了请求: 非法数据值 (异常码 03)" ...
QString FailureText(const client::Failure& failure);
// "站地址 5, 19200 8N1".
QString AddressText(const commission::Address& at);
// "CH1 类型", "CH3 偏移", "站地址", "波特率", "校验", "停止位".
QString KeyLabel(const commission::ProfileValue& value);
// "J", "-0.5 °C", "9", "19200", "偶校验", "2".
QString ValueLabel(const commission::ProfileValue& value);
// "CH1 类型 J, 站地址 9".
QString ValuesLabel(const std::vector<commission::ProfileValue>& values);
// Why a profile file is refused: "[channels] 中有未知的键 'typo2'".
QString ProfileErrorLabel(const commission::ProfileError& error);
// The outcome of an apply, with what was written and what the module holds for its next power-up.
QString ApplyText(const commission::ApplyReport& report);
// Why a channel was not calibrated; empty when it was.
QString CalibrationText(const commission::ChannelCalibration& c, const commission::CalibrationPlan& plan);

}  // namespace tools
