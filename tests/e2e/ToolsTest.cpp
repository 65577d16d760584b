// The window's tools through its menus against the virtual module: seconds of trend logged to CSV and
// read back, a scan of a bus of three modules, and a profile applied. File dialogs and questions are
// Qt's own, answered as a user would.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ToolOnSim.h"
#include "app/WindowTools.h"
#include "tools/DialogTesting.h"
#include "tools/ProfileDialogs.h"
#include "tools/ScanDialog.h"
#include "tools/TrendWindow.h"

namespace {
// Answers the next modal box of type Box once it is up: `answer` closes it as the user would.
template <class Box>
void whenUp(std::function<void(Box*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(box);
        }
    });
    poll->start(20);
}

void chooseFile(const QString& path) {
    whenUp<QFileDialog>([path](QFileDialog* dialog) {
        // Typed into the name box, as a user does: the box's text wins over a selection.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
}  // namespace

class Tools : public ToolOnSim {
  protected:
    explicit Tools(std::vector<std::string> simArguments) : ToolOnSim(std::move(simArguments)) {}

    void openTool(const QString& entry) {
        for (QAction* menu : shell->menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == entry) return action->trigger();
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    WindowTools& tools() { return *shell->tools(); }

    QTemporaryDir dir;
};

class TrendOnSim : public Tools {
  protected:
    TrendOnSim()
        : Tools({"--temps", "21.5,-3.2,25,0,0.5,30,100,250", "--module-temp", "31.4", "--fail", "3"}) {}
};

// Five seconds of real time at the default interval: long enough for several samples on disk, each a
// second after the one before (the poller's timing itself is tested on the fake clock).
TEST_F(TrendOnSim, SamplesAreLoggedToCsvAsTakenAndReadBackAsTheModuleMeasures) {
    openPort();
    openTool("连续读取与趋势…");
    tools::TrendWindow* trend = tools().trendWindow();
    ASSERT_NE(trend, nullptr);
    const QString csv = dir.filePath("trend.csv");
    chooseFile(csv);
    child(trend, "logStart")->click();
    child(trend, "start")->click();

    auto lines = [&] {
        QFile file(csv);
        if (!file.open(QIODevice::ReadOnly)) return QStringList{};
        return QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split('\n', Qt::SkipEmptyParts);
    };
    auto timeOf = [](const QString& line) {
        return QDateTime::fromString(line.section(',', 0, 0), Qt::ISODateWithMs);
    };
    auto span = [&](const QStringList& read) {
        return read.size() < 3 ? 0 : timeOf(read[1]).msecsTo(timeOf(read.back()));
    };
    // Read while the log is open: every sample is on disk as soon as it has been taken.
    constexpr int SpanMs = 5000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return span(lines()) >= SpanMs; }, 4 * SpanMs)) << lines().size();
    child(trend, "stop")->click();

    const QStringList read = lines();
    EXPECT_EQ(read.front(), "时间,站地址,CH1 ℃,CH2 ℃,CH3 ℃,CH4 ℃,CH5 ℃,CH6 ℃,CH7 ℃,CH8 ℃,模块温度 ℃");
    const qsizetype samples = read.size() - 1;
    EXPECT_GE(samples, SpanMs / 1000) << "about one sample a second, the default interval";
    EXPECT_LE(samples, SpanMs / 1000 + 2) << "none faster than the interval";
    QDateTime previous;
    for (qsizetype i = 1; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].toStdString());
        const QStringList cells = read[i].split(',');
        ASSERT_EQ(cells.size(), 11);
        const QDateTime at = timeOf(read[i]);
        ASSERT_TRUE(at.isValid());
        if (previous.isValid()) {
            EXPECT_GT(at, previous);
        }
        previous = at;
        EXPECT_EQ(cells[1], "0") << "the station read: Slaveaddr's own 0";
        EXPECT_EQ(cells.mid(2),
                  (QStringList{"21.5", "-3.2", "", "0.0", "0.5", "30.0", "100.0", "250.0", "31.4"}))
            << "the failed sensor is an empty cell, not -204.8";
    }

    EXPECT_EQ(view().text("CH1"), "21.5") << "the panels show the latest values";
    EXPECT_EQ(window->MonitorText().find("发送"), std::string::npos) << "the polls stay out of the monitor";
}

class ScanOnSim : public Tools {
  protected:
    ScanOnSim() : Tools({"--address", "2,5,9", "--seed", "3"}) {}
};

TEST_F(ScanOnSim, FindsTheThreeModulesOfTheBusAndUseMakesTheWindowTalkToOne) {
    openPort();
    openTool("总线扫描…");
    tools::ScanDialog* scan = tools().scanDialog();
    ASSERT_NE(scan, nullptr);
    child<QLineEdit>(scan, "stations")->setText("1-12");
    child(scan, "start")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scan->busy(); }, 60000));

    auto* found = child<QTableWidget>(scan, "found");
    ASSERT_EQ(found->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(found->item(row, 0)->text(), "COM1");
        EXPECT_EQ(found->item(row, 1)->text(), "9600");
        EXPECT_FALSE(found->item(row, 5)->text().isEmpty()) << "its identifier";
    }
    EXPECT_EQ(found->item(0, 4)->text(), "2");
    EXPECT_EQ(found->item(1, 4)->text(), "5");
    EXPECT_EQ(found->item(2, 4)->text(), "9");

    // The panels show the module at station 0's identity and rate, the first module of the bus.
    for (const char* read : {"Command20", "Command58", "Command7", "Command65", "Command57"})
        ASSERT_TRUE(press(read)) << read;
    ASSERT_EQ(view().text("fhGPRSaddr"), "2");
    ASSERT_NE(view().listIndex("bt"), -1);

    found->selectRow(1);
    child(scan, "use")->click();
    EXPECT_EQ(view().text("Slaveaddr"), "5");
    for (const char* box : {"fhGPRSaddr", "random_ID"})
        EXPECT_EQ(view().text(box), "") << box << ": nothing of the module before";
    for (const char* list : {"bt", "usart_stop", "usart_PS"}) EXPECT_EQ(view().listIndex(list), -1) << list;
    ASSERT_TRUE(press("Command20")) << "the panels talk to the module found";
    EXPECT_EQ(view().text("fhGPRSaddr"), "5");
}

// On a plain line and behind an adapter that echoes every request.
class ProfileOnSim : public Tools, public ::testing::WithParamInterface<const char*> {
  protected:
    ProfileOnSim() : Tools(arguments(GetParam())) {}
    static std::vector<std::string> arguments(const std::string& line) {
        std::vector<std::string> a{"--types", "K", "--offsets", "0"};
        if (line == "EchoingLine") a.push_back("--echo");
        return a;
    }
};

INSTANTIATE_TEST_SUITE_P(Lines, ProfileOnSim, ::testing::Values("PlainLine", "EchoingLine"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(ProfileOnSim, AProfileAppliedIsWhatThePanelsReadBack) {
    const QString path = dir.filePath("bench.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[tmx810-profile]\nversion = 1\n\n[channels]\n"
        "type1 = J\ntype5 = T\noffset1 = 0.5\noffset2 = -0.5\noffset5 = 1.2\noffset8 = -3.0\n");
    file.close();

    openPort();
    openTool("应用模块配置…");
    tools::ApplyProfileDialog* apply = tools().applyProfileDialog();
    ASSERT_NE(apply, nullptr);
    chooseFile(path);
    child(apply, "open")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !apply->busy(); }, 60000));  // the module read for its changes
    child(apply, "apply")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !apply->busy(); }, 60000));
    EXPECT_FALSE(child<QPlainTextEdit>(apply, "report")->toPlainText().isEmpty());

    ASSERT_TRUE(press("Command22"));
    EXPECT_EQ(view().text("just1"), "0.5");
    EXPECT_EQ(view().text("just2"), "-0.5");
    EXPECT_EQ(view().text("just5"), "1.2");
    EXPECT_EQ(view().text("just8"), "-3");
}
