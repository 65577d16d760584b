// The window's words for an apply say what the report holds: what was written, what a lost reply's
// read back found, where the module answers and what it takes at its next power-up.
#include <gtest/gtest.h>

#include "tools/CommissionTexts.h"

using namespace commission;

namespace {
const Address Factory{{}, 1};
const Address Moved{{19200}, 7};

ApplyReport report(ApplyOutcome outcome) {
    ApplyReport r;
    r.outcome = outcome;
    r.from = r.at = Factory;
    r.to = Moved;
    r.lookedFor = client::Milliseconds(5000);
    return r;
}
}  // namespace

TEST(CommissionTexts, AnApplyIsWordedAsItsReportHasIt) {
    const client::Failure noReply{client::Fault::NoReply, "no reply"};
    ApplyReport lost = report(ApplyOutcome::WriteFailed);
    lost.failure = noReply;
    lost.written = {{Key::Type, 0, 1}};
    lost.attempted = {{Key::Type, 4, 1}};
    lost.readBack = std::vector<ProfileValue>{{Key::Type, 4, 1}};
    ApplyReport unknown = lost;
    unknown.readBack.reset();
    ApplyReport old = report(ApplyOutcome::AtOld);
    old.pending = {{Key::Station, 0, 7}, {Key::Baud, 0, 6}};
    ApplyReport moved = report(ApplyOutcome::Moved);
    moved.at = Moved;
    moved.written = {{Key::Offset, 2, static_cast<std::uint16_t>(-5)}, {Key::Parity, 0, 2}};
    ApplyReport unread = report(ApplyOutcome::NotRead);
    unread.failure = noReply;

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
