/*
 * Checks what stands around the windows' own logic: the settings store, the real message box, the
 * embedded pictures and a rendering of each window. The store and picture tests use the real
 * classes without a fixture, and only the screenshot test runs on the fakes of AppFixture. The
 * store tests write to the file that SettingsStore opens by itself, so each clears it again. The
 * message box tests queue a zero timer before the blocking show(), and that timer reads the box
 * and closes it from inside the box's own event loop.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QTimer>
#include <set>

#include "AppFixture.h"
#include "app/Program.h"
#include "app/QtMessenger.h"
#include "app/QtTranslation.h"
#include "app/frmSplash.h"
#include "platform/QtForm.h"

// The path is compared on Linux alone, since the place and form of a settings file differ by
// platform. The second store is made while the first still lives, so a saved value has to be
// visible to it without the first being closed.
TEST(SettingsStore, LivesUnderTheExecutableNameInTheUsersConfigLocation) {
    SettingsStore store;
    EXPECT_EQ(SettingsStore::defaultApplicationName(), "app_tests");
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/app_tests/app_tests.conf";
#ifdef Q_OS_LINUX
    EXPECT_EQ(store.qsettings().fileName(), expected);
#endif
    store.SaveSetting("Config", "ComPort", "3");
    EXPECT_EQ(SettingsStore().GetSetting("Config", "ComPort", "absent"), "3") << "written through";
    EXPECT_EQ(store.GetSetting("Config", "Baudrate", "absent"), "absent");
    store.qsettings().clear();
}

// A text counts only if it is made of plain digits and is at most the limit; anything else reads
// as 0, not as the nearest allowed number. With the limit 11, "11" reads 11 but "12" reads 0.
// 4294967297 is 2^32 + 1, which would pass as 1 if it wrapped to 32 bits, and the last case is a
// digit of another script.
TEST(SettingsStore, ReadsOnlyPlainNumbersUpToTheLimit) {
    SettingsStore store;
    const struct {
        const char* stored;
        int read;
    } cases[] = {{"0", 0},  {"7", 7},   {"11", 11}, {"12", 0}, {"007", 7},        {"-1", 0}, {"+3", 0},
                 {"3 ", 0}, {"3.0", 0}, {"x", 0},   {"", 0},   {"4294967297", 0}, {"٣", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SaveSetting("Config", "Baudrate", c.stored);
        EXPECT_EQ(store.GetNumber("Config", "Baudrate", 11), c.read);
    }
    // Cleared before the last check, which needs the key to be absent and not to hold the text of
    // the last case.
    store.qsettings().clear();
    EXPECT_EQ(store.GetNumber("Config", "Baudrate", 11), 0) << "absent";
}

// The second case has an empty title, for which the box must show the program's default one.
TEST(QtMessenger, ShowsTheTextIconAndTitleWithOneOkButton) {
    const struct {
        Message message;
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {
        {{"未发现串口!", "警告", MessageIcon::Information}, "警告", QMessageBox::Information},
        {{"串口未打开!", "", MessageIcon::None}, "温度测试仪数据读", QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.text);
        QString title, text;
        QMessageBox::Icon icon{};
        QList<QAbstractButton*> buttons;
        // show() does not return until the box is closed, so the reading has to be queued first.
        // It runs in the box's event loop, fills the locals by reference and ends the loop with
        // accept().
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons();
            box->accept();
        });
        QtMessenger().show(c.message);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, QString::fromStdString(c.message.text));
        EXPECT_EQ(icon, c.icon);
        // Only the number of buttons is used here, as the buttons themselves belong to the box
        // that was shown.
        EXPECT_EQ(buttons.size(), 1);
    }
}

// Qt's own texts come from its Chinese translation: the box's one button reads "确定".
TEST(QtMessenger, ItsOkButtonReadsInChineseOnceQtsTranslationIsInstalled) {
    // Held in a local so that it outlives the box below. A missing translation file stops the test
    // with its own message instead of showing up as a wrong caption.
    const Translation translation(Language::Chinese);
    ASSERT_TRUE(translation.complete()) << "qtbase_zh_CN.qm not found (qt6-translations-l10n)";
    QString button;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        button = box->button(QMessageBox::Ok)->text();
        box->accept();
    });
    QtMessenger().show({"串口未打开!", "", MessageIcon::None});
    EXPECT_EQ(button, QStringLiteral("确定"));
}

// Reads the icon's directory by hand, because a decoded image no longer tells the colour depth it
// was stored with. An icon file starts with a 6-byte header, followed by 16 bytes for each image,
// so the two entries lie at 6 and 22 and the file needs at least 38 bytes.
TEST(Pictures, IconHoldsTwo24PixelImagesOf256ColoursAnd32Bits) {
    QFile file(":/app/pictures/tmx810.ico");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    // Words are stored low byte first. The casts keep a byte of 128 or more from being extended as
    // a negative char.
    auto word = [&](int at) { return static_cast<uchar>(ico[at]) | static_cast<uchar>(ico[at + 1]) << 8; };
    ASSERT_GE(ico.size(), 6 + 2 * 16);
    ASSERT_EQ(word(2), 1) << "an icon";
    ASSERT_EQ(word(4), 2) << "two images";
    std::set<int> depths;
    for (int entry = 6; entry < 6 + 2 * 16; entry += 16) {
        EXPECT_EQ(static_cast<uchar>(ico[entry]), 24);
        EXPECT_EQ(static_cast<uchar>(ico[entry + 1]), 24);
        // The word 6 bytes into an entry is its bits per pixel; the set accepts the two depths in
        // either order.
        depths.insert(word(entry + 6));
    }
    EXPECT_EQ(depths, (std::set<int>{8, 32}));

    QImageReader reader(&file);
    // readAll() left the file at its end, so it is wound back before the reader first looks at it.
    file.seek(0);
    ASSERT_EQ(reader.imageCount(), 2) << "both images decode";
    do {
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(24, 24));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "transparent corner";
        EXPECT_EQ(image.pixelColor(12, 4).alpha(), 255);
    } while (reader.jumpToNextImage());
    EXPECT_FALSE(frmMain::Icon().pixmap(24, 24).isNull());
}

TEST(Pictures, SplashPhotographIs800By641) {
    EXPECT_EQ(QImage(":/app/pictures/splash.png").size(), QSize(800, 641));
}

// Renderings of both windows, kept for a look by eye in ${TMX_BINARY_DIR}/screenshots/: the splash
// draws its photograph at its own size from the top left corner, and the main window's title is drawn in
// blue, centred in its place.
class Screenshots : public AppFixture {};

namespace {
// The bounding box of the pixels of `colour`.
QRect pixelsOf(const QImage& image, QColor colour) {
    // Starts as a null rectangle, which a union ignores, so the first match sets the box and no
    // match leaves it empty. Only the exact colour counts: the blended pixels at the edges of
    // smoothed letters are left out.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
    return box;
}
}  // namespace

// The splash is grabbed before the clock moves on, since the main window comes only after the 1500
// ms. All pictures are converted to one format so that comparing them compares pixels alone.
TEST_F(Screenshots, OfBothWindows) {
    serial.openable = {1, 3, 12};
    store("ComPort", "2");
    store("Baudrate", "5");
    Program program(context, [] {});
    program.Main();
    const QImage splash = program.splash()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    clock.advance(1500);
    ASSERT_NE(program.mainWindow(), nullptr);
    QCoreApplication::processEvents();  // lets the monitor lay out its text
    const QImage main = program.mainWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    ASSERT_EQ(splash.size(), QSize(801, 712));
    const QImage photograph = QImage(":/app/pictures/splash.png").convertToFormat(QImage::Format_RGB32);
    // The window is larger than the photograph, 801 by 712 against 800 by 641, so only the part
    // from the corner at (0, 0) is compared.
    EXPECT_EQ(splash.copy(photograph.rect()), photograph);

    ASSERT_EQ(main.size(), QSize(685, 693));
    const QRect title = form::control<QWidget>(program.mainWindow(), "Label5")->geometry();
    const QRect blue = pixelsOf(main, QColor(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_TRUE(title.contains(blue)) << "blue only in the title";
    // The blue margins at the left and right of the title may differ by 2 pixels, which leaves
    // room for rounding and for the shapes of the outer letters.
    EXPECT_LE(std::abs((blue.left() - title.left()) - (title.right() - blue.right())), 2) << "centred";

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(QImage(splash).save(dir + "/screenshots/splash.png"));
    EXPECT_TRUE(main.save(dir + "/screenshots/main.png"));
}
