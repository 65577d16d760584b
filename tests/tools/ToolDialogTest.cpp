/*
 * Tests what the tool dialogs have in common through their base, ToolDialog: how they behave on an
 * unavailable line, and how they end while a task is running. The running cases hold a request on
 * the fake line, then close or destroy the dialog, and check what was sent and whether the
 * window's events were served meanwhile.
 */
#include <QFile>
#include <QTemporaryDir>

#include "commission/Profile.h"
#include "tools/CalibrationDialog.h"
#include "tools/DialogTesting.h"
#include "tools/FakeToolLine.h"
#include "tools/ProfileDialogs.h"
#include "tools/ScanDialog.h"

namespace {
class ToolDialogTest : public ::testing::Test {
  protected:
    // Puts a module at station 1 and writes a valid profile for the apply dialog to open. EXPECT
    // is used because googletest's ASSERT macros return from the function, which a constructor
    // does not allow. The file is closed when `file` goes out of scope.
    ToolDialogTest() {
        line.bus.add(1);
        QFile file(profile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        commission::Profile p;
        p.types[0] = 1;
        file.write(QByteArray::fromStdString(commission::ProfileText(p)));
    }

    FakeToolLine line;
    QTemporaryDir dir;
    // Built from `dir`, so it has to stay below it.
    QString profile = dir.filePath("module.ini");
    tools::ToolPrompts prompts{[this](QWidget*) { return profile; },
                               [this](QWidget*, const QString&) { return dir.filePath("saved.ini"); },
                               [](QWidget*, const QString&) { return true; }};
};
}  // namespace

TEST_F(ToolDialogTest, OnALineThatIsUnavailableEachDialogSaysWhyAndSendsNothing) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<tools::ToolDialog>()> make;
        // The clicks go as far as the button that would start the task: the apply dialog must open
        // its file first, and the calibration dialog has two pages before its start.
        std::vector<const char*> clicks;  // to its start
    } dialogs[] = {
        {"scan", [&] { return std::make_unique<tools::ScanDialog>(line); }, {"start"}},
        {"save",
         [&] { return std::make_unique<tools::SaveProfileDialog>(line, nullptr, prompts); },
         {"read"}},
        {"apply",
         [&] { return std::make_unique<tools::ApplyProfileDialog>(line, nullptr, prompts); },
         {"open", "apply"}},
        {"calibration",
         [&] { return std::make_unique<tools::CalibrationDialog>(line); },
         {"next", "next", "start"}},
    };
    // Set before a dialog is made, so the reason has to appear on opening, without a click.
    line.why = "串口未打开";
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        auto dialog = d.make();
        dialog->show();
        EXPECT_EQ(status(dialog.get()), "串口未打开") << "said when it opens";
        for (const char* button : d.clicks) click(dialog.get(), button);
        EXPECT_FALSE(dialog->busy());
        EXPECT_EQ(status(dialog.get()), "串口未打开");
    }
    EXPECT_TRUE(line.bus.requests.empty());
    EXPECT_TRUE(line.linesSet.empty());
    EXPECT_TRUE(line.used.empty());
}

TEST_F(ToolDialogTest, ClosedWhileItsTaskRunsADialogCancelsItAndClosesOnceTheTaskHasReturned) {
    tools::ScanDialog scan(line);
    scan.show();
    // Five requests are answered and the sixth is held, so a total of six at the end means that
    // nothing followed it.
    line.holdFrom(5);
    click(&scan, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    click(&scan, "close");
    EXPECT_TRUE(scan.isVisible()) << "still waiting for the request on the line";
    EXPECT_EQ(status(&scan), QStringLiteral("正在取消…"));
    line.release();
    // The window goes only after the worker has returned, and the test learns of that by serving
    // events.
    ASSERT_TRUE(eventually([&] { return !scan.isVisible(); }));
    EXPECT_EQ(line.bus.requests.size(), 6u);
    EXPECT_EQ(line.linesSet.back(), line.window.line);
}

// The window answers the request the scan waits for only while its thread serves events. A dialog that
// goes while its task waits ends the task without serving them, and nothing more goes out.
TEST_F(ToolDialogTest, DestroyedWhileItsTaskWaitsForTheWindowADialogEndsItWithoutServingTheWindow) {
    // Held by pointer, so that the test can destroy the dialog at a chosen moment.
    auto scan = std::make_unique<tools::ScanDialog>(line);
    scan->show();
    line.holdFrom(5);
    click(scan.get(), "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    const std::size_t linesSet = line.linesSet.size();
    bool served = false;
    // A zero timer fires as soon as the thread serves events, so the flag shows whether destroying
    // the dialog ran an event loop.
    QTimer::singleShot(0, [&] { served = true; });
    {
        // The inner block confines the watchdog to the destruction, where waiting for an answer
        // that this thread itself must give would hang.
        Watchdog deadlock(std::chrono::seconds(60));
        scan.reset();
    }
    EXPECT_FALSE(served) << "no event loop ran in the dialog's end";
    line.release();
    // Serves events at last, which runs the timer and lets the released request be answered before
    // the counts are checked.
    eventually([&] { return served; });
    EXPECT_EQ(line.bus.requests.size(), 6u) << "the request that was on the line, answered for nobody";
    EXPECT_EQ(line.linesSet.size(), linesSet) << "nothing more reached the line";
}
