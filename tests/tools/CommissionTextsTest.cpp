// The window's words for an apply say what the report holds: what was written, what a lost reply's
// read back found, where the module answers and what it takes at its next power-up; in English as in
// Chinese, and with no Chinese left in English for any outcome, refusal or failure.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/QtTranslation.h"
#include "tools/CommissionTexts.h"

using namespace commission;

namespace {
// The empty braces keep the default link settings, worded below as 9600 8N1. Moved changes the
// baud rate and the station but keeps 8N1.
const Address Factory{{}, 1};
const Address Moved{{19200}, 7};

// The common start of the cases: the module still answers at Factory and was asked to go to Moved.
// Callers change only what their outcome needs; the 5000 ms turn up in the text for a module left
// at its old settings.
ApplyReport report(ApplyOutcome outcome) {
    ApplyReport r;
    r.outcome = outcome;
    r.from = r.at = Factory;
    r.to = Moved;
    r.lookedFor = client::Milliseconds(5000);
    return r;
}

const client::Failure noReply{client::Fault::NoReply, "no reply"};

// Reports of a write that failed, its read back lost too, a module left at its old settings, one moved,
// and one never read.
struct Reports {
    // The tests unpack these by position. All five have the same type, so a different order here,
    // in the return of reports() or in a test would compile and check the wrong texts.
    ApplyReport lost, unknown, old, moved, unread;
};

Reports reports() {
    ApplyReport lost = report(ApplyOutcome::WriteFailed);
    lost.failure = noReply;
    // An entry is key, channel counted from 0, and value: {Type, 0, 1} is worded as CH1 type J and
    // {Type, 4, 1} as CH5 type J.
    lost.written = {{Key::Type, 0, 1}};
    lost.attempted = {{Key::Type, 4, 1}};
    // Equal to the attempted value: the write took effect and only its reply was lost.
    lost.readBack = std::vector<ProfileValue>{{Key::Type, 4, 1}};
    ApplyReport unknown = lost;
    // No value here stands for a read back that failed too, so the text must say that the module's
    // content is not known.
    unknown.readBack.reset();
    ApplyReport old = report(ApplyOutcome::AtOld);
    // Station and baud rate belong to no channel, so their index is 0. The baud value is a code: 6
    // is worded as 19200.
    old.pending = {{Key::Station, 0, 7}, {Key::Baud, 0, 6}};
    ApplyReport moved = report(ApplyOutcome::Moved);
    moved.at = Moved;
    // The offset is in tenths as an unsigned register: -5 becomes 65531 and must still be worded
    // as -0.5 ℃. Parity 2 is worded as Even.
    moved.written = {{Key::Offset, 2, static_cast<std::uint16_t>(-5)}, {Key::Parity, 0, 2}};
    // Its address is still Factory from report(), yet the expected text names no place where the
    // module answers, because it was never read.
    ApplyReport unread = report(ApplyOutcome::NotRead);
    unread.failure = noReply;
    return {lost, unknown, old, moved, unread};
}

// Looks for characters of the Han script, so the sign ℃, which the English texts keep, does not
// count as Chinese.
bool hasChinese(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))); }
}  // namespace

TEST(CommissionTexts, AnApplyIsWordedAsItsReportHasIt) {
    // No Translation object is made in this test, so the texts come in Chinese.
    const auto [lost, unknown, old, moved, unread] = reports();
    const struct {
        ApplyReport report;
        QString text;
    } cases[] = {
        {lost, QStringLiteral("写入 CH5 类型 J 后模块无回复; 读回: CH5 类型 J; 此前已写入并读回: CH1 类型 J\n"
                              "模块现在: 站地址 1, 9600 8N1")},
        {unknown,
         QStringLiteral("写入 CH5 类型 J 后模块无回复; 读回也失败, 模块中的值未知; 此前已写入并读回: "
                        "CH1 类型 J\n模块现在: 站地址 1, 9600 8N1")},
        {old,
         QStringLiteral("重新启动后 5000 ms 内在 站地址 7, 19200 8N1 未找到模块; 模块仍在原设置 站地址 1, "
                        "9600 8N1; 模块已保存 站地址 7, 波特率 19200, 下次上电时生效\n"
                        "模块现在: 站地址 1, 9600 8N1")},
        {moved, QStringLiteral("已写入并逐项读回检查; 模块已重新启动, 在 站地址 7, 19200 8N1 找到\n"
                               "已写入并读回: CH3 偏移 -0.5 ℃, 校验 偶校验\n模块现在: 站地址 7, 19200 8N1")},
        {unread, QStringLiteral("模块无回复; 未写入任何数据")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tools::ApplyText(c.report), c.text) << tools::ApplyText(c.report).toStdString();
}

TEST(CommissionTexts, InEnglishAnApplyIsWordedAsTheCommandLineWordsIt) {
    // Has to exist before the first text is made, as the words are chosen when ApplyText runs.
    const Translation english(Language::English);
    const auto [lost, unknown, old, moved, unread] = reports();
    const struct {
        ApplyReport report;
        const char* text;
    } cases[] = {
        {lost,
         "No reply from the module after the write of CH5 type J; read back: CH5 type J; written and "
         "verified before: CH1 type J\nThe module answers at station 1 at 9600 8N1"},
        {unknown,
         "No reply from the module after the write of CH5 type J; the read-back failed too: what the "
         "module holds is not known; written and verified before: CH1 type J\nThe module answers at "
         "station 1 at 9600 8N1"},
        {old,
         "Not found at station 7 at 19200 8N1 within 5000 ms after the restart; it still answers at its "
         "old settings, station 1 at 9600 8N1; the module holds station 7, baud rate 19200 and takes it "
         "at its next power-up\nThe module answers at station 1 at 9600 8N1"},
        {moved,
         "Applied and verified; restarted and found at station 7 at 19200 8N1\nWritten and verified: CH3 "
         "offset -0.5 ℃, parity Even\nThe module answers at station 7 at 19200 8N1"},
        {unread, "No reply from the module; nothing was written"},
    };
    for (const auto& c : cases) EXPECT_EQ(tools::ApplyText(c.report).toStdString(), c.text);
}

// Every outcome, calibration result, profile refusal and failure the window words, in English.
TEST(CommissionTexts, InEnglishNoOutcomeKeepsAChineseWord) {
    const Translation english(Language::English);
    QStringList texts;
    const client::Failure refused{client::Fault::Exception, "", 0x03};
    // Walks the enum by number, so Lost must stay its last value; an outcome added after it would
    // go unchecked. The loops up to Failed and BadValue depend on their enums in the same way.
    for (int outcome = 0; outcome <= static_cast<int>(ApplyOutcome::Lost); ++outcome) {
        ApplyReport r = report(static_cast<ApplyOutcome>(outcome));
        r.failure = refused;
        // Fills every list at once, so that whichever one an outcome words has content: one key
        // that belongs to a channel and one that does not.
        r.attempted = r.written = r.pending = r.differing = {{Key::Type, 0, 1}, {Key::Parity, 0, 1}};
        r.readBack = r.attempted;
        texts << tools::ApplyText(r);
    }
    const commission::CalibrationPlan plan;
    // Starts at 1, so the result numbered 0 is left out.
    for (int result = 1; result <= static_cast<int>(ChannelResult::Failed); ++result)
        for (const bool written : {false, true}) {
            ChannelCalibration c;
            c.result = static_cast<ChannelResult>(result);
            c.failure = refused;
            // Each result is worded once without and once with a new offset and a reading after
            // it, so both forms are checked.
            if (written) c.offsetAfter = c.after = 5;
            texts << tools::CalibrationText(c, plan);
        }
    // Crosses each problem with keys that have a channel number and keys that have none, whether
    // or not a real profile could raise the pair.
    for (int problem = 0; problem <= static_cast<int>(ProfileProblem::BadValue); ++problem)
        for (const char* key : {"type1", "offset1", "station", "baud", "parity", "stop-bits", "id"})
            texts << tools::ProfileErrorLabel(
                {1, static_cast<ProfileProblem>(problem), "line", key, "x", ""});
    for (const auto fault : {client::Fault::NoReply, client::Fault::BadReply, client::Fault::ReadBackDiffers,
                             client::Fault::LinkLost})
        texts << tools::FailureText({fault, ""});
    // The range takes in numbers that Modbus does not define as exceptions, such as 0 and 9, so
    // the wording for an unknown code is checked too.
    for (int code = 0; code <= 0x0C; ++code)
        texts << tools::FailureText({client::Fault::Exception, "", static_cast<std::uint8_t>(code)});
    texts << tools::ValueLabel({Key::Parity, 0, 0}) << tools::ValueLabel({Key::Parity, 0, 2})
          << tools::ValueLabel({Key::Parity, 0, 7});
    for (const QString& text : texts) {
        // Needed beside the next check: an empty text holds no Chinese and would pass it.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(hasChinese(text)) << text.toStdString();
    }
    // Two exact texts show that the list holds real wording: the first comes from code 3, the
    // second from the key type1 in the section named line.
    EXPECT_TRUE(texts.contains("The module refused the request: illegal data value (exception 03)"));
    EXPECT_TRUE(texts.contains("unknown key 'type1' in [line]"));
}
