/*
 * Turns result structures of the commissioning core into translated sentences for the dialogs.
 * Small functions build on each other: KeyLabel() and ValueLabel() make ValuesLabel(), which with
 * FailureText() and AddressText() supplies the parts of ApplyText() and CalibrationText(). Nothing
 * is stored here; each text depends on the arguments and the installed translation. The optional
 * fields of a report are dereferenced according to its outcome, so a caller must pass reports
 * whose fields match.
 */
#include "tools/CommissionTexts.h"

#include <QCoreApplication>

#include "tools/ToolDialog.h"

namespace tools {
namespace {
// Gives the free functions a tr() with a context of their own. The QT_TRANSLATE_NOOP entries must
// name this same context, or their texts stay untranslated.
struct CommissionTexts {
    Q_DECLARE_TR_FUNCTIONS(tools::CommissionTexts)
};

using commission::ApplyOutcome;
using commission::ChannelResult;
using commission::Key;

// Returns the unit with the number, so callers must not add it again.
QString degrees(long tenths) {
    return QString::fromStdString(registers::DegreesText(static_cast<int>(tenths))) + QStringLiteral(" ℃");
}

// The Modbus exceptions by their names in the window's language.
QString exceptionName(std::uint8_t code) {
    // The table has gaps, so it is searched by code and not indexed: 0x07 has no row and comes out
    // as the unknown exception.
    const struct {
        std::uint8_t code;
        const char* name;
    } names[] = {{0x01, QT_TRANSLATE_NOOP("tools::CommissionTexts", "非法功能")},
                 {0x02, QT_TRANSLATE_NOOP("tools::CommissionTexts", "非法数据地址")},
                 {0x03, QT_TRANSLATE_NOOP("tools::CommissionTexts", "非法数据值")},
                 {0x04, QT_TRANSLATE_NOOP("tools::CommissionTexts", "从站设备故障")},
                 {0x05, QT_TRANSLATE_NOOP("tools::CommissionTexts", "确认")},
                 {0x06, QT_TRANSLATE_NOOP("tools::CommissionTexts", "从站设备忙")},
                 {0x08, QT_TRANSLATE_NOOP("tools::CommissionTexts", "存储奇偶性差错")},
                 {0x0A, QT_TRANSLATE_NOOP("tools::CommissionTexts", "网关路径不可用")},
                 {0x0B, QT_TRANSLATE_NOOP("tools::CommissionTexts", "网关目标设备响应失败")}};
    for (const auto& n : names)
        if (n.code == code) return CommissionTexts::tr(n.name);
    return CommissionTexts::tr("未知异常");
}

// What a key of a profile takes.
QString keyHint(const std::string& key) {
    // Matches by the beginning of the key, as channel keys carry a number: "type3" finds the hint
    // for "type". No prefix here begins another, so the order of the rows does not matter.
    const struct {
        const char* prefix;
        const char* hint;
    } hints[] = {{"type", QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 K J R S T E B N 之一")},
                 {"offset",
                  QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 -3276.8 至 3276.7 的度数, 最多一位小数")},
                 {"station", QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 1 至 247 的整数")},
                 {"baud", QT_TRANSLATE_NOOP("tools::CommissionTexts",
                                            "须为 1200 2400 4800 9600 19200 38400 56000 57600 115200 之一")},
                 {"parity", QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 none、odd 或 even")},
                 {"stop-bits", QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 1、1.5 或 2")},
                 {"id", QT_TRANSLATE_NOOP("tools::CommissionTexts", "须为 0 至 65535 的整数")}};
    for (const auto& h : hints)
        if (key.rfind(h.prefix, 0) == 0) return CommissionTexts::tr(h.hint);
    return {};
}

// Empty when nothing is pending, so callers can append it without a test. It brings its own
// leading semicolon, as does writtenBefore().
QString pendingText(const commission::ApplyReport& r) {
    if (r.pending.empty()) return {};
    return CommissionTexts::tr("; 模块已保存 %1, 下次上电时生效").arg(ValuesLabel(r.pending));
}

QString writtenBefore(const commission::ApplyReport& r) {
    return r.written.empty() ? QString()
                             : CommissionTexts::tr("; 此前已写入并读回: %1").arg(ValuesLabel(r.written));
}

// A write that failed: refused, unanswered and read back, or read back otherwise.
QString writeFailure(const client::Failure& failure, const std::vector<commission::ProfileValue>& attempted,
                     const std::optional<std::vector<commission::ProfileValue>>& readBack) {
    const QString what = ValuesLabel(attempted);
    // The fault decides how much is known about the module. An exception is a clear refusal, so no
    // value read back is mentioned; a difference shows both values.
    switch (failure.fault) {
        case client::Fault::Exception:
            return CommissionTexts::tr("模块拒绝写入 %1: %2").arg(what, FailureText(failure));
        case client::Fault::ReadBackDiffers:
            // Needs readBack to be set, as the fault itself says that a value came back.
            return CommissionTexts::tr("写入 %1, 读回 %2").arg(what, ValuesLabel(*readBack));
        default:
            // Without a proper reply the write may still have taken effect, so the text tells what
            // was read back, or that the value is unknown when that failed too.
            return CommissionTexts::tr("写入 %1 后%2; ").arg(what, FailureText(failure)) +
                   (readBack ? CommissionTexts::tr("读回: %1").arg(ValuesLabel(*readBack))
                             : CommissionTexts::tr("读回也失败, 模块中的值未知"));
    }
}

QString writeFailedText(const commission::ApplyReport& r) {
    return writeFailure(*r.failure, r.attempted, r.readBack) + writtenBefore(r);
}
}  // namespace

QString FailureText(const client::Failure& failure) {
    switch (failure.fault) {
        case client::Fault::NoReply:
            return CommissionTexts::tr("模块无回复");
        case client::Fault::BadReply:
            return CommissionTexts::tr("模块的回复有误");
        case client::Fault::Exception:
            // The code is shown as two hexadecimal digits padded with zero: 3 gives "03", 11 gives
            // "0b".
            return CommissionTexts::tr("模块拒绝了请求: %1 (异常码 %2)")
                .arg(exceptionName(failure.exceptionCode))
                .arg(failure.exceptionCode, 2, 16, QChar('0'));
        case client::Fault::ReadBackDiffers:
            return CommissionTexts::tr("读回的值与写入的不同");
        case client::Fault::LinkLost:
            return CommissionTexts::tr("网络连接已断开");
    }
    // Reached by a fault without a case above; the text is then empty.
    return {};
}

QString AddressText(const commission::Address& at) {
    return CommissionTexts::tr("站地址 %1, %2")
        .arg(at.station)
        .arg(QString::fromStdString(client::Describe(at.line)));
}

QString KeyLabel(const commission::ProfileValue& v) {
    switch (v.key) {
        case Key::Type:
            // Channels count from 0 in the core and from 1 for the reader: channel 0 is CH1.
            return CommissionTexts::tr("CH%1 类型").arg(v.channel + 1);
        case Key::Offset:
            return CommissionTexts::tr("CH%1 偏移").arg(v.channel + 1);
        case Key::Station:
            return CommissionTexts::tr("站地址");
        case Key::Baud:
            return CommissionTexts::tr("波特率");
        case Key::Parity:
            return CommissionTexts::tr("校验");
        case Key::StopBits:
            return CommissionTexts::tr("停止位");
    }
    return {};
}

QString ValueLabel(const commission::ProfileValue& v) {
    switch (v.key) {
        case Key::Offset:
            // Offsets are signed tenths of a degree, so the code is converted to Tenths before it
            // is formatted.
            return degrees(static_cast<client::Tenths>(v.code));
        case Key::Parity:
            // The bound is checked before indexing, so a code beyond the known parities is shown
            // as its number. The words belong to ToolDialog, and so does the context for
            // translating them.
            return v.code < std::size(ParityTexts) ? ToolDialog::tr(ParityTexts[v.code])
                                                   : CommissionTexts::tr("代码 %1").arg(v.code);
        default:
            // Types, station, baud rate and stop bits read the same in every language, so the
            // core's own text serves.
            return QString::fromStdString(commission::ValueText(v));
    }
}

// Keeps the order of the list and gives an empty string for an empty one; ApplyText() and the
// helpers above therefore test for emptiness where a heading would be left bare.
QString ValuesLabel(const std::vector<commission::ProfileValue>& values) {
    QStringList texts;
    for (const auto& v : values) texts << KeyLabel(v) + ' ' + ValueLabel(v);
    return texts.join(QStringLiteral(", "));
}

QString ProfileErrorLabel(const commission::ProfileError& e) {
    using commission::ProfileProblem;
    const QString section = QString::fromStdString(e.section), key = QString::fromStdString(e.key),
                  quoted = QString::fromStdString(e.quoted);
    switch (e.problem) {
        case ProfileProblem::NotAProfile:
            return CommissionTexts::tr("不是模块配置文件: 没有 [tmx810-profile] 及其 version = 1");
        case ProfileProblem::SectionSyntax:
            return CommissionTexts::tr("节名须写作 [名称]");
        case ProfileProblem::UnknownSection:
            return CommissionTexts::tr("未知的节 [%1]").arg(section);
        case ProfileProblem::HeaderFirst:
            return CommissionTexts::tr("配置文件须以 [tmx810-profile] 开头");
        case ProfileProblem::VersionFirst:
            return CommissionTexts::tr("[tmx810-profile] 之后须先写 version = 1");
        case ProfileProblem::SectionTwice:
            return CommissionTexts::tr("[%1] 出现了两次").arg(section);
        case ProfileProblem::NotKeyValue:
            return CommissionTexts::tr("不是“键 = 值”的一行: '%1'").arg(quoted);
        case ProfileProblem::KeyTwice:
            return CommissionTexts::tr("[%1] 中的 %2 出现了两次").arg(section, key);
        case ProfileProblem::UnknownKey:
            return CommissionTexts::tr("[%1] 中有未知的键 '%2'").arg(section, key);
        case ProfileProblem::UnknownVersion:
            return CommissionTexts::tr("不认识版本 %1; 本工具读取版本 1").arg(quoted);
        case ProfileProblem::BadValue:
            // All three values go into one arg() call, which does not search inserted text for
            // markers: a quoted value of "%3" from the file is shown as it stands. The hint is
            // looked up by the raw key, so "type2" gets the list of type letters.
            return CommissionTexts::tr("%1 的值 '%2' 无效: %3").arg(key, quoted, keyHint(e.key));
    }
    return {};
}

// Outcomes that wrote nothing return at once. The others set a first sentence and share the
// ending: what was written and read back, then where the module is now. Values saved for the next
// power-up are added for WriteFailed, NotRestarted and AtOld.
QString ApplyText(const commission::ApplyReport& r) {
    const QString to = AddressText(r.to), from = AddressText(r.from);
    // Prepared ahead because AtOld and Lost both begin with it.
    const QString notThere =
        CommissionTexts::tr("重新启动后 %1 ms 内在 %2 未找到模块").arg(r.lookedFor.count()).arg(to);
    QString text;
    switch (r.outcome) {
        case ApplyOutcome::Applied:
            text = CommissionTexts::tr("已写入并逐项读回检查");
            break;
        case ApplyOutcome::Moved:
            text = CommissionTexts::tr("已写入并逐项读回检查; 模块已重新启动, 在 %1 找到").arg(to);
            break;
        // The failure must be set for this outcome, as for NotRestarted, NotCheckedAtNew and
        // WriteFailed.
        case ApplyOutcome::NotRead:
            return FailureText(*r.failure) + CommissionTexts::tr("; 未写入任何数据");
        case ApplyOutcome::PortRefusesLine:
            return CommissionTexts::tr("串口不支持 %1; 未写入任何数据")
                .arg(QString::fromStdString(client::Describe(r.to.line)));
        case ApplyOutcome::WriteFailed:
            // Already names the values written before the failure, which is why this outcome is
            // left out of the list added below the switch.
            text = writeFailedText(r) + pendingText(r);
            break;
        case ApplyOutcome::NotRestarted:
            text = FailureText(*r.failure) + CommissionTexts::tr("; 模块未重新启动, 仍在 %1").arg(from) +
                   pendingText(r);
            break;
        case ApplyOutcome::NotCheckedAtNew:
            text = CommissionTexts::tr("在 %1 找到模块, 但读回失败: %2").arg(to, FailureText(*r.failure));
            break;
        case ApplyOutcome::DiffersAtNew:
            text = CommissionTexts::tr("在 %1 找到模块, 但读回 %2").arg(to, ValuesLabel(r.differing));
            break;
        case ApplyOutcome::AtOld:
            text = notThere + CommissionTexts::tr("; 模块仍在原设置 %1").arg(from) + pendingText(r);
            break;
        case ApplyOutcome::Lost:
            // One arg() call fills both places, since it replaces every occurrence of the lowest
            // marker.
            text = notThere + CommissionTexts::tr(", 在原设置 %1 也未找到; 最后见于 %1").arg(from);
            break;
    }
    if (r.outcome != ApplyOutcome::WriteFailed && !r.written.empty())
        text += CommissionTexts::tr("\n已写入并读回: ") + ValuesLabel(r.written);
    return text + CommissionTexts::tr("\n模块现在: ") + AddressText(r.at);
}

// The plan must be the one that the run used: its limits are quoted as the reason for a refusal.
QString CalibrationText(const commission::ChannelCalibration& c, const commission::CalibrationPlan& plan) {
    // The offset that was aimed at, written or not: -3 tenths with a correction of 8 gives 5,
    // shown as 0.5 ℃. The refusal texts need it because offsetAfter is empty when nothing was
    // written.
    const long offset = c.offsetBefore + c.correction;
    switch (c.result) {
        case ChannelResult::Calibrated:
            return {};
        case ChannelResult::Fault:
            return CommissionTexts::tr("传感器显示故障标记, 未标定");
        case ChannelResult::NotStable:
            // The wait is held in milliseconds and divided as a double, so 2500 is told as 2.5 s
            // and not cut to 2.
            return CommissionTexts::tr("%1 s 内没有连续 %2 次读数的波动在 %3 以内")
                .arg(plan.stability.within.count() / 1000.0)
                .arg(plan.stability.samples)
                .arg(degrees(plan.stability.spread));
        case ChannelResult::BeyondLimit:
            return CommissionTexts::tr("修正量 %1 超过最大修正 %2: 请检查类型和接线, 或选择强制写入")
                .arg(degrees(c.correction), degrees(plan.limit));
        case ChannelResult::OutsideDocumented:
            return CommissionTexts::tr("新偏移 %1 超出说明书的范围 -12.8 至 12.7 ℃; 选择强制写入时仍然写入")
                .arg(degrees(offset));
        case ChannelResult::OutsideRegister:
            return CommissionTexts::tr("新偏移 %1 超出模块寄存器能保存的范围, 无法写入").arg(degrees(offset));
        case ChannelResult::OffTarget:
            // Two different endings share this result: a new mean that misses the reference, shown
            // with two decimals as in the table, or no stable mean at all after the write.
            return c.after ? CommissionTexts::tr("新读数 %1 ℃ 与参考温度不符").arg(*c.after / 10, 0, 'f', 2)
                           : CommissionTexts::tr("写入后读数未稳定");
        case ChannelResult::Failed:
            // offsetAfter tells the two stages apart. When it is set, the offset was written and
            // read back and the failure came in the readings that followed; otherwise the failure
            // is told as that of the write, with the attempted value.
            if (c.offsetAfter)
                return CommissionTexts::tr("新偏移已写入并读回; 之后的读数失败: ") + FailureText(*c.failure);
            return writeFailure(*c.failure, {c.attempted()}, c.readBack);
    }
    return {};
}

}  // namespace tools
