/*
 * Runs the program's start-up, from splash to main window, on a clock that the tests advance by
 * hand. A test calls Main(), advances the clock, then checks the windows, the splash's tick count
 * and how often the end callback ran. The 15th tick loads and shows the main window, the 20th
 * closes the splash, and the closing of the last window ends the program. Clicks, activations and
 * message boxes are fed in before, during and after the load, because the same event has a
 * different effect at each stage.
 */
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "AppFixture.h"
#include "BuildSettings.h"
#include "app/Program.h"
#include "app/QtMessenger.h"
#include "app/frmSplash.h"

// Takes the web addresses that the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    explicit UrlRecorder(const QString& scheme) : scheme_(scheme) {
        // Qt calls the handler by its name, so open must stay a slot that takes one QUrl, and the
        // moc include at the end of the file is needed to find it.
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    // Qt keeps URL handlers for the whole process, so the scheme is given back here and later
    // tests do not inherit this recorder.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened.append(url); }

  private:
    QString scheme_;
};

class Startup : public AppFixture {
  protected:
    // Runs after the program member is built but before any test calls Main(), so the load finds
    // two ports and shows no message. Tests that want the message box clear this list first.
    Startup() { serial.openable = {1, 2}; }

    // One tick is 100 ms, the interval of Timer1, so ticks(15) advances the clock by 1500 ms.
    void ticks(int n) { clock.advance(100 * n); }
    // Valid only between Main() and the release of the closed splash, since program.splash() is
    // null after that and is not checked here.
    frmSplash& splash() { return *program.splash(); }
    frmMain* mainWindow() { return program.mainWindow(); }
    QWidget* splashControl(const char* name) { return form::control<QWidget>(&splash(), name); }
    // The point lies on the picture because the strip, Frame1, starts further down, at y = 642.
    void clickPicture() { QTest::mouseClick(&splash(), Qt::LeftButton, {}, QPoint(400, 300)); }
    void activateSplash() {
        // Sent straight to the splash, so the handler runs before this returns and no real change
        // of focus is needed.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&splash(), &activate);
    }
    // The window system gives the focus to a window and Qt delivers the activation.
    static void windowSystemActivates(QWidget* window) {
        // The request alone is not enough: the activation arrives through the event queue, which
        // has to be served before a test can see its effect.
        window->activateWindow();
        QCoreApplication::processEvents();
    }
    // The messages of the main window's load are real modal boxes, closed at once by the user. Once a
    // box has gone, a window manager may give the focus back to the window under it, the splash, before
    // the main window is shown and takes it.
    void showRealMessageBoxes(Program& run, bool focusBackToSplash) {
        // The program is captured by reference, so it has to be alive whenever a message is shown.
        messenger.onShow = [&run, focusBackToSplash](const Message& message) {
            // Queued before the box opens, because show() blocks in the box's own event loop. The
            // zero timer fires inside that loop, when the box is the active modal widget.
            QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
            QtMessenger().show(message);
            if (focusBackToSplash) windowSystemActivates(run.splash());
        };
    }
    // A closed splash is deleted at the next turn of the event loop.
    bool splashReleased() {
        // processEvents() does not carry out deferred deletes outside a running event loop, so
        // they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return program.splash() == nullptr;
    }

    // Declared before program, whose callback increments it: members are built in this order and
    // destroyed in reverse, so the counter outlives the program.
    int ended = 0;
    Program program{context, [this] { ++ended; }};
};

TEST_F(Startup, ShowsTheMainWindowAtTheFifteenthTickAndClosesAtTheTwentieth) {
    program.Main();
    EXPECT_TRUE(program.StartupActive);
    EXPECT_TRUE(splash().isVisible());
    EXPECT_TRUE(splash().Timer1().enabled()) << "the first activation starts the timer";
    EXPECT_EQ(splash().Timer1().interval(), 100);

    // 1400 ms, one tick short of the load.
    ticks(14);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(serial.calls.empty()) << "no port scan before the main window loads";
    EXPECT_EQ(splash().SplashTicks(), 14);

    ticks(1);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(mainWindow()->view().listCount("ComboPort"), 2);
    EXPECT_FALSE(program.StartupActive);
    EXPECT_TRUE(splash().isVisible());

    ticks(4);
    EXPECT_TRUE(splash().isVisible());
    // The 20th tick, 15 + 4 + 1, which hides the splash, stops the timer and sets the count back
    // to 0.
    ticks(1);
    EXPECT_FALSE(splash().isVisible());
    EXPECT_FALSE(splash().Timer1().enabled());
    EXPECT_EQ(splash().SplashTicks(), 0);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(splashReleased());

    mainWindow()->close();
    EXPECT_EQ(ended, 1) << "the last window closed";
}

TEST_F(Startup, AClickOnThePictureBeforeTheMainWindowEndsTheProgram) {
    program.Main();
    // With 10 ticks there is no main window yet, so the splash is the last window and closing it
    // ends the program.
    ticks(10);
    clickPicture();
    EXPECT_FALSE(splash().isVisible());
    EXPECT_FALSE(splash().Timer1().enabled());
    EXPECT_EQ(ended, 1);
    // Far beyond the 15th tick, to show that the stopped timer can no longer load the main window.
    ticks(100);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_EQ(settings.qsettings().allKeys().size(), 0);
}

TEST_F(Startup, AClickOnThePictureAfterTheMainWindowClosesOnlyTheSplash) {
    program.Main();
    // 17 lies between the load at 15 and the timed close at 20, so both windows are open.
    ticks(17);
    clickPicture();
    EXPECT_FALSE(splash().isVisible());
    EXPECT_EQ(splash().SplashTicks(), 17) << "the count keeps its value";
    EXPECT_TRUE(program.mainWindow()->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(splashReleased());
    ticks(10);
    EXPECT_TRUE(program.mainWindow()->isVisible());
    mainWindow()->close();
    EXPECT_EQ(ended, 1);
}

TEST_F(Startup, ClosingTheMainWindowBeforeTheSplashEndsTheProgramWithTheSplash) {
    program.Main();
    ticks(17);
    mainWindow()->close();
    EXPECT_EQ(ended, 0) << "the splash is still open";
    // Brings the count to 20, where the splash closes by itself as the last window.
    ticks(3);
    EXPECT_FALSE(splash().isVisible());
    EXPECT_EQ(ended, 1);
}

TEST_F(Startup, ClicksOnTheStripAndItsLabelsLeaveTheSplashCountingAndTheLinkOpensTheMakersAddress) {
    // Has to exist before the click on the link, or the address would go to the real desktop.
    UrlRecorder browser(QUrl(build::MakerUrl).scheme());
    program.Main();
    auto* strip = splashControl("Frame1");
    // The strip is hit 20 pixels from its right edge, to the right of Label1, which ends near x =
    // 493. The labels are hit in their centres.
    const struct {
        QWidget* target;
        QPoint at;
    } clicks[] = {
        {strip, {strip->width() - 20, strip->height() / 2}},
        {splashControl("Label1"), splashControl("Label1")->rect().center()},
        {splashControl("labURL"), splashControl("labURL")->rect().center()},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
        EXPECT_TRUE(splash().isVisible());
    }
    // One address from three clicks: the strip and Label1 open nothing.
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(build::MakerUrl));

    ticks(15);
    EXPECT_NE(mainWindow(), nullptr) << "still counting";
}

TEST_F(Startup, ActivatingTheSplashAfterTheMainWindowStopsItsTimer) {
    program.Main();
    ticks(5);
    activateSplash();
    EXPECT_TRUE(splash().Timer1().enabled()) << "during start-up activation keeps the timer running";
    // 5 + 11 = 16 ticks: past the load, but before the close at 20.
    ticks(11);
    ASSERT_NE(mainWindow(), nullptr);

    activateSplash();
    EXPECT_FALSE(splash().Timer1().enabled());
    // A running timer would have closed the splash after four of these ticks. The count stays at
    // 16 instead.
    ticks(50);
    EXPECT_TRUE(splash().isVisible());
    EXPECT_EQ(splash().SplashTicks(), 16);
    clickPicture();
    EXPECT_FALSE(splash().isVisible());
    EXPECT_EQ(ended, 0);
}

// With no port the load shows "未发现串口!" over the splash; when the box closes, the window manager gives
// the focus back to the splash. That activation is not the user's: the splash goes on counting and
// closes at the 20th tick.
TEST_F(Startup, TheFocusHandedBackAfterTheLoadsMessageBoxLeavesTheSplashCounting) {
    serial.openable.clear();
    showRealMessageBoxes(program, true);
    program.Main();
    QCoreApplication::processEvents();  // the window system activates the splash it has shown
    // The box opens and closes inside the 15th tick, so the focus has already gone back to the
    // splash when this returns.
    ticks(15);
    ASSERT_EQ(messenger.shown.size(), 1u);
    QCoreApplication::processEvents();  // the main window takes the focus
    ASSERT_TRUE(mainWindow()->isActiveWindow());
    EXPECT_TRUE(splash().Timer1().enabled());
    ticks(4);
    EXPECT_TRUE(splash().isVisible());
    ticks(1);
    EXPECT_FALSE(splash().isVisible()) << "closed at the 20th tick";
}

// Whether or not the focus went back to the splash after the box, the user's own activation of the
// splash later on (a click on its strip) stops its timer.
TEST_F(Startup, AfterTheBoxTheUsersActivationOfTheSplashStillStopsItsTimer) {
    for (const bool focusBackToSplash : {true, false}) {
        SCOPED_TRACE(focusBackToSplash ? "the focus went back to the splash, then to the main window"
                                       : "the main window took the focus");
        // Each pass starts its own program with a fresh splash and count. The fixture's program is
        // not started in this test.
        Program run(context, [] {});
        serial.openable.clear();
        showRealMessageBoxes(run, focusBackToSplash);
        run.Main();
        QCoreApplication::processEvents();
        clock.advance(1500);
        QCoreApplication::processEvents();
        ASSERT_TRUE(run.mainWindow()->isActiveWindow());
        frmSplash& shown = *run.splash();
        EXPECT_TRUE(shown.Timer1().enabled());

        windowSystemActivates(&shown);  // the user clicks the splash's strip
        EXPECT_FALSE(shown.Timer1().enabled());
        // Ten more ticks would make 25, so a timer still running would have closed the splash.
        clock.advance(1000);
        EXPECT_TRUE(shown.isVisible()) << "it stays until its picture is clicked";
    }
}

TEST_F(Startup, TicksServedWhileTheMainWindowLoadsAreNotCounted) {
    serial.openable.clear();  // the load shows a message box, whose loop serves the timer
    messenger.onShow = [this](const Message&) {
        // Raised from within the 15th tick's own handler. If they counted, the total would reach
        // 20 and the splash would close during the load.
        for (int i = 0; i < 5; ++i) splash().Timer1().Tick.raise();
    };
    program.Main();
    ticks(15);
    ASSERT_EQ(messenger.shown.size(), 1u);
    EXPECT_TRUE(splash().isVisible());
    EXPECT_EQ(splash().SplashTicks(), 15);
    ticks(5);
    EXPECT_FALSE(splash().isVisible());
}

TEST_F(Startup, ClosingTheSplashWhileTheMainWindowLoadsKeepsTheProgramRunning) {
    serial.openable.clear();
    // The click comes while the main window is still loading. Closing the splash at that point
    // must not be taken for the closing of the last window.
    messenger.onShow = [this](const Message&) { clickPicture(); };
    program.Main();
    ticks(15);
    EXPECT_FALSE(splash().isVisible());
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(ended, 0);
    mainWindow()->close();
    EXPECT_EQ(ended, 1);
}

TEST_F(Startup, TheLinkTurnsBlueUnderThePointerAndBlackOverTheStrip) {
    program.Main();
    auto* link = static_cast<QLabel*>(splashControl("labURL"));
    auto colour = [link] { return link->palette().color(QPalette::WindowText); };
    const QColor initial = colour();
    EXPECT_NE(initial, QColor(Qt::blue));

    // The order of the moves matters: Label1 is crossed once before the link and once after it, to
    // show that it neither sets nor clears the blue. Only the bare strip turns the link black.
    QTest::mouseMove(splashControl("Label1"), splashControl("Label1")->rect().center());
    EXPECT_EQ(colour(), initial) << "Label1 changes nothing";
    QTest::mouseMove(link, link->rect().center());
    EXPECT_EQ(colour(), QColor(Qt::blue));
    QTest::mouseMove(splashControl("Label1"), splashControl("Label1")->rect().center());
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "Label1 changes nothing";
    QTest::mouseMove(&splash(), QPoint(400, 300));
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "the picture changes nothing";
    auto* strip = splashControl("Frame1");
    QTest::mouseMove(strip, QPoint(strip->width() - 20, strip->height() / 2));
    EXPECT_EQ(colour(), QColor(Qt::black));
}

TEST_F(Startup, SplashHasItsSizeTextsAndPlaces) {
    program.Main();
    EXPECT_EQ(splash().size(), QSize(801, 712));
    EXPECT_TRUE(splash().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash().windowType(), Qt::Tool) << "not shown in the taskbar";
    auto* label1 = static_cast<QLabel*>(splashControl("Label1"));
    auto* link = static_cast<QLabel*>(splashControl("labURL"));
    EXPECT_EQ(label1->text(), "TMX-810温度变送模块调试软件 Korvanth V1.0");
    EXPECT_EQ(link->text(), build::MakerUrl);
    // Tests the one bit, so a vertical alignment may be set beside it.
    EXPECT_TRUE(link->alignment() & Qt::AlignRight);
    EXPECT_EQ(static_cast<QGroupBox*>(splashControl("Frame1"))->title(), "版权信息");

    // geometry() and pos() are relative to the parent widget, not to the screen.
    EXPECT_EQ(splashControl("Frame1")->geometry(), QRect(0, 642, 802, 67));
    EXPECT_EQ(label1->geometry(), QRect(9, 18, 484, 19));
    EXPECT_EQ(link->pos(), QPoint(346, 36));
    EXPECT_EQ(link->size(), link->sizeHint()) << "sized to its text";
    EXPECT_DOUBLE_EQ(label1->font().pointSizeF(), 9);
    EXPECT_DOUBLE_EQ(link->font().pointSizeF(), 9);
}

#include "frmSplashTest.moc"
