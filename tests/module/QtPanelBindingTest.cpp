#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <memory>
#include <optional>

#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "module/QtPanelBinding.h"
#include "platform/QtForm.h"
#include "support/FakeRequestSink.h"
#include "support/RecordingMessenger.h"

namespace {
// One application for the whole run, gone before static destruction begins.
class QtApplication final : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[20] = "module_panels_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
const auto* const qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);
}  // namespace

// The panels as the main window builds them: 685 x 693 pixels, 宋体 14.25 pt by default.
class RealPanels : public ::testing::Test {
  protected:
    RealPanels() {
        window.setFont(form::songti(14.25));
        window.setFixedSize(form::px(10275), form::px(10395));
        form::build(&window, ModuleControls());
        panels.emplace(&window, commands);
        window.show();
    }
    template <typename T>
    T* widget(const char* name) {
        return form::control<T>(&window, name);
    }
    void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }

    QWidget window;
    QtFormView view{&window};
    FakeRequestSink link;
    RecordingMessenger messenger;
    PanelLogic commands{view, link, messenger};
    std::optional<QtPanelBinding> panels;  // joined once the widgets are built
};

TEST_F(RealPanels, ClickedButtonsSendTheirRequests) {
    widget<QLineEdit>("Slaveaddr")->setText("1");
    widget<QLineEdit>("CH1")->setText("23.5");
    click("Command8");
    EXPECT_EQ(widget<QLineEdit>("CH1")->text(), " ");
    widget<QComboBox>("Array_type_CH3")->setCurrentIndex(1);
    click("Command43");
    click("Command56");  // Reset: every type shows K
    click("Command55");
    click("Command6");  // nothing chosen in bt
    EXPECT_EQ(link.sent, (std::vector<FakeRequestSink::Sent>{
                             {2, "01 03 00 28 00 01"},
                             {0, "01 06 02 5a 00 01"},
                             {0, "01 10 02 58 00 08 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}}));
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_EQ(messenger.shown[0].text, "请先选择\r\n");
    EXPECT_EQ(widget<QComboBox>("Array_type_CH8")->currentText(), "K");
}

// Typed text is no entry: the type box then has none chosen and sends FF, and typing adds no entry.
TEST_F(RealPanels, TextTypedInATypeBoxLeavesNoTypeChosen) {
    auto* type = widget<QComboBox>("Array_type_CH1");
    type->setCurrentIndex(1);
    type->lineEdit()->setFocus();
    QTest::keyClick(type->lineEdit(), Qt::Key_End);
    QTest::keyClicks(type->lineEdit(), "x");
    QTest::keyClick(type->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(type->currentText(), "Jx");
    EXPECT_EQ(type->count(), 8);
    click("Command26");
    EXPECT_EQ(link.sent, (std::vector<FakeRequestSink::Sent>{{0, "00 06 02 58 00 FF"}}));
}

TEST_F(RealPanels, RepliesFillTheWidgets) {
    commands.DecodeReply(2, {0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B});
    commands.DecodeReply(22, {0x01, 0x03, 0x02, 0x00, 0x03, 0, 0});
    commands.DecodeReply(50, {0x01, 0x03, 0x02, 0x00, 0x02, 0, 0});
    EXPECT_EQ(widget<QLineEdit>("CH1")->text(), "23.5");
    EXPECT_EQ(widget<QComboBox>("Array_type_CH3")->currentText(), "S");
    EXPECT_EQ(widget<QComboBox>("usart_stop")->currentText(), "2.0");
}

TEST_F(RealPanels, BaudRateListNeverKeeps43000) {
    auto* bt = widget<QComboBox>("bt");
    bt->setCurrentIndex(7);
    bt->setFocus();
    QTest::keyClick(bt, Qt::Key_Down);  // keyboard to 43000
    EXPECT_EQ(bt->currentText(), "9600");

    commands.DecodeReply(10, {0x01, 0x03, 0x02, 0x00, 0x08, 0, 0});  // a module reporting 43000
    EXPECT_EQ(bt->currentText(), "9600");

    {
        const QSignalBlocker quiet(bt);
        bt->setCurrentIndex(8);
    }
    QFocusEvent lost(QEvent::FocusOut);
    QCoreApplication::sendEvent(bt, &lost);  // Validate
    EXPECT_EQ(bt->currentIndex(), 5);
}

TEST_F(RealPanels, WidgetsCarryTheirFontsTooltipsAndAlignment) {
    EXPECT_EQ(widget<QLineEdit>("CH1")->font().pointSizeF(), 14.25);
    EXPECT_EQ(widget<QPushButton>("Command12")->font().pointSizeF(), 10.5);
    EXPECT_EQ(widget<QPushButton>("Command24")->font().pointSizeF(), 9);
    EXPECT_EQ(widget<QPushButton>("Command59")->font().pointSizeF(), 14.25);
    EXPECT_EQ(widget<QGroupBox>("Frame3")->font().pointSizeF(), 10.5);
    EXPECT_EQ(widget<QLineEdit>("just1")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(widget<QLineEdit>("just1")->toolTip(), "设置范围为(-12.8~12.7)");
    EXPECT_EQ(widget<QComboBox>("Array_type_CH1")->currentText(), "请选择");
    EXPECT_EQ(widget<QComboBox>("usart_PS")->currentIndex(), -1);
    EXPECT_EQ(widget<QPushButton>("Command61")->geometry(), QRect(488, 80, 89, 33));
}

// Once unjoined, no widget reaches the commands, which may then be gone.
TEST(RealPanelsUnjoined, CallNothing) {
    QWidget window;
    form::build(&window, ModuleControls());
    QtFormView view{&window};
    FakeRequestSink link;
    RecordingMessenger messenger;
    auto commands = std::make_unique<PanelLogic>(view, link, messenger);
    auto panels = std::make_unique<QtPanelBinding>(&window, *commands);
    panels.reset();
    commands.reset();
    auto* bt = form::control<QComboBox>(&window, "bt");
    bt->setCurrentIndex(8);
    QFocusEvent lost(QEvent::FocusOut);
    QCoreApplication::sendEvent(bt, &lost);
    QTest::mouseClick(form::control<QPushButton>(&window, "Command8"), Qt::LeftButton);
    EXPECT_EQ(bt->currentIndex(), 8);
    EXPECT_TRUE(link.sent.empty());
}

// Every control stands whole inside its panel, and every panel inside the window; the rendering is kept
// under the build tree for looking at.
TEST_F(RealPanels, EveryControlLiesInsideItsPanel) {
    for (const ControlRow& controlRow : ModuleControls()) {
        SCOPED_TRACE(controlRow.name);
        const auto* w = widget<QWidget>(controlRow.name.c_str());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << "at " << w->x() << "," << w->y() << " size " << w->width() << "x" << w->height();
    }
    const QString binaryDir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (binaryDir.isEmpty()) return;  // pictures go under the build tree only
    QTest::qWait(0);
    const QString dir = binaryDir + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(window.grab().save(dir + "/modules.png"));
}
