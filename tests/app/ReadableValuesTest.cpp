// The windows as drawn on the offscreen platform: every value at its widest lies whole and centred in
// its box, its digits drawn by a CJK face (not a wide Latin fallback), and every character of every
// caption, text and list entry draws a visible glyph.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextLayout>
#include <set>

#include "AppFixture.h"
#include "app/Program.h"
#include "app/frmSplash.h"

namespace {
// The families that draw `text` in `font`.
std::set<QString> drawingFamilies(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns()) families.insert(run.rawFont().familyName());
    return families;
}

// Whether every family that draws `text` is a CJK face.
bool drawnByCjkFaces(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        return run.rawFont().supportsCharacter(QChar(u'宋'));
    });
}

bool ink(QRgb pixel) { return qGray(pixel) < 192; }

// The first and last columns of `picture` that hold ink, `inset` pixels in from its edges; -1 for none.
std::pair<int, int> inkColumns(const QImage& picture, int inset) {
    int first = -1, last = -1;
    for (int x = inset; x < picture.width() - inset; ++x) {
        for (int y = inset; y < picture.height() - inset; ++y) {
            if (!ink(picture.pixel(x, y))) continue;
            if (first < 0) first = x;
            last = x;
            break;
        }
    }
    return {first, last};
}

QImage drawnAlone(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    QImage picture(metrics.horizontalAdvance(text) + 40, metrics.height() + 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 10 + metrics.ascent(), text);
    return picture;
}

// A value fits its box when the box shows all of its ink, as wide as the value drawn on its own, and
// clear of the box's frame (a value too wide is scrolled to its end and cut at the left).
::testing::AssertionResult fits(QLineEdit* box, const char* value) {
    box->setText(QString::fromUtf8(value));
    constexpr int Frame = 2;
    const auto [first, last] = inkColumns(box->grab().toImage(), Frame);
    const auto [aloneFirst, aloneLast] = inkColumns(drawnAlone(box->font(), box->text()), 0);
    if (first < 0) return ::testing::AssertionFailure() << "nothing drawn";
    if (first == Frame || last == box->width() - 1 - Frame ||
        std::abs((last - first) - (aloneLast - aloneFirst)) > 1)
        return ::testing::AssertionFailure()
               << "ink from " << first << " to " << last << " in a box of " << box->width() << " pixels; "
               << aloneLast - aloneFirst + 1 << " wide on its own";
    return ::testing::AssertionSuccess();
}

// Whether `c` draws some ink in `font`.
bool drawsInk(const QFont& font, QChar c) {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString(c));
    painter.end();
    return inkColumns(picture, 0).first >= 0;
}

// The texts a widget shows: caption, text, list entries.
QStringList shownTexts(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return {label->text()};
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return {button->text()};
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return {frame->title()};
    if (auto* box = qobject_cast<QLineEdit*>(w)) return {box->text()};
    if (auto* monitor = qobject_cast<QPlainTextEdit*>(w)) return {monitor->toPlainText()};
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStringList texts{list->currentText()};
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
        return texts;
    }
    return {};
}
}  // namespace

class Rendering : public AppFixture {};

// Widest values: a temperature box shows the decoder's highest reading, the lowest a thermocouple gives
// (-270 °C) less the lowest offset, or the failed-sensor text; an offset box the module's settable range;
// the address boxes a station address; the ID box a 16-bit number.
TEST_F(Rendering, EveryValueAtItsWidestFitsItsBoxInACjkFace) {
    auto w = showMain();
    const struct {
        const char* box;
        std::vector<const char*> widest;
    } cases[] = {
        {"CH", {"3276.7", "-282.8", "错误"}},
        {"just", {"-12.8", "12.7"}},
        {"Slaveaddr", {"247"}},
        {"fhGPRSaddr", {"247"}},
        {"NtcTemp", {"-3276.8"}},
        {"random_ID", {"65535"}},
    };
    for (const auto& c : cases) {
        const bool perChannel = std::string(c.box) == "CH" || std::string(c.box) == "just";
        for (int n = 1; n <= (perChannel ? 8 : 1); ++n) {
            const std::string name = perChannel ? c.box + std::to_string(n) : c.box;
            auto* box = form::control<QLineEdit>(w.get(), name);
            for (const char* value : c.widest) {
                SCOPED_TRACE(name + " " + value);
                EXPECT_TRUE(drawnByCjkFaces(box->font(), QString::fromUtf8(value)))
                    << drawingFamilies(box->font(), value).begin()->toStdString();
                EXPECT_TRUE(fits(box, value));
            }
        }
    }
    EXPECT_FALSE(fits(form::control<QLineEdit>(w.get(), "CH4"), "-3276.8"))
        << "seven characters are more than a temperature box holds: the measure must tell";

    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    for (int n = 1; n <= 8; ++n) {
        form::control<QLineEdit>(w.get(), "CH" + std::to_string(n))->setText(n % 2 ? "3276.7" : "-282.8");
        form::control<QLineEdit>(w.get(), "just" + std::to_string(n))->setText(n % 2 ? "-12.8" : "12.7");
    }
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(w->grab().save(dir + "/screenshots/main-widest-values.png"));
}

TEST_F(Rendering, EveryCharacterOfBothWindowsDrawsAVisibleGlyph) {
    serial.openable = {1, 3};
    Program program(context, [] {});
    program.Main();
    frmSplash* splash = program.splash();
    clock.advance(1500);
    ASSERT_NE(program.mainWindow(), nullptr);
    for (QWidget* window : {static_cast<QWidget*>(splash), static_cast<QWidget*>(program.mainWindow())}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            for (const QString& text : shownTexts(w)) {
                for (QChar c : text) {
                    if (c.isSpace()) continue;
                    SCOPED_TRACE(w->objectName().toStdString() + " " + QString(c).toStdString());
                    EXPECT_TRUE(drawsInk(w->font(), c));
                }
            }
        }
    }
}
