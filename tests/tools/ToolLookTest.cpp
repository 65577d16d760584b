// The tool windows in one face and size, with one unit sign: each window and every control in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "tools/CalibrationDialog.h"
#include "tools/FakeToolLine.h"
#include "tools/FakeTrendSource.h"
#include "tools/HelpWindow.h"
#include "tools/ProfileDialogs.h"
#include "tools/ScanDialog.h"
#include "tools/ToolLook.h"
#include "tools/TrendLegend.h"
#include "tools/TrendWindow.h"

namespace {
// The texts of a window that a user reads: its title, its labels, buttons, group titles, spin boxes'
// units and tables, shown now or on another of its pages.
QStringList Texts(const QWidget* window) {
    QStringList texts{window->windowTitle()};
    // findChildren goes through all levels and takes hidden widgets too, so pages not yet opened
    // are covered.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        texts << w->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) texts << group->title();
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(w)) texts << spin->suffix();
        if (const auto* table = qobject_cast<const QTableWidget*>(w))
            for (int c = 0; c < table->columnCount(); ++c) {
                // A header or cell that was never given an item is null, and is passed over.
                if (table->horizontalHeaderItem(c)) texts << table->horizontalHeaderItem(c)->text();
                for (int r = 0; r < table->rowCount(); ++r)
                    if (table->item(r, c)) texts << table->item(r, c)->text();
            }
    }
    return texts;
}

// A control that shows text of the window's own: Qt's inner pieces of a table (corner button, scroll
// bars) show none.
bool ShowsText(const QWidget* w) {
    // Buttons are decided first and by their text, so a table's corner button, which has none, is
    // left out before the types below are tried.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
    // The scroll area stands for text views such as a report or a help page, which have no common
    // type closer to them.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}
}  // namespace

TEST(ToolLook, EveryToolWindowSpeaksInOneFaceAndSizeWithOneUnitSign) {
    FakeToolLine line;
    FakeTrendSource source;
    // These answer as if each prompt were dismissed. The dialogs need them to be built; the only
    // buttons clicked below belong to the calibration dialog, which takes no prompts.
    const tools::ToolPrompts prompts{[](QWidget*) { return QString(); },
                                     [](QWidget*, const QString&) { return QString(); },
                                     [](QWidget*, const QString&) { return false; }};
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        // The default lets a window with a single page leave the list out. With two entries, three
        // pages are checked: the first one and the one after each click.
        std::vector<const char*> pages = {};  // the buttons that lead to its further pages
    } windows[] = {
        {"trend", [&] { return std::make_unique<tools::TrendWindow>(source); }},
        {"scan", [&] { return std::make_unique<tools::ScanDialog>(line); }},
        {"save", [&] { return std::make_unique<tools::SaveProfileDialog>(line, nullptr, prompts); }},
        {"apply", [&] { return std::make_unique<tools::ApplyProfileDialog>(line, nullptr, prompts); }},
        {"calibration", [&] { return std::make_unique<tools::CalibrationDialog>(line); }, {"next", "next"}},
        {"help", [&] { return std::make_unique<tools::HelpWindow>(); }},
    };
    // QFontInfo gives the face the system really picked, while a QFont gives the one asked for.
    // Resolving both sides the same way keeps the test independent of the fonts installed.
    const QFontInfo face(tools::ToolFont());
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        const auto window = w.make();
        window->show();
        const auto checkShown = [&] {
            EXPECT_EQ(QFontInfo(window->font()).family(), face.family());
            for (const QWidget* control : window->findChildren<QWidget*>()) {
                // Asks whether the control would show within its window, which leaves out the
                // pages of a stack that are not in front. That is why the pages are stepped
                // through and checked one by one.
                if (!control->isVisibleTo(window.get()) || !ShowsText(control)) continue;
                // Names the control by class and object name, since a failure inside the loop
                // would not otherwise tell which it was.
                const std::string what =
                    (QString::fromLatin1(control->metaObject()->className()) + ' ' + control->objectName())
                        .toStdString();
                EXPECT_EQ(QFontInfo(control->font()).family(), face.family()) << what;
                // A font sized in pixels reports -1 here, so it fails even if it looks the right
                // size.
                EXPECT_EQ(control->font().pointSizeF(), tools::ToolPt) << what;
            }
        };
        checkShown();
        for (const char* button : w.pages) {
            window->findChild<QPushButton*>(button)->click();
            checkShown();
        }
        // Once for each window is enough, because Texts() reads hidden pages as well. The sign
        // looked for is two characters, a degree sign and a C, where ℃ is a single one.
        for (const QString& text : Texts(window.get()))
            EXPECT_FALSE(text.contains(QStringLiteral("°C")))
                << text.toStdString() << ": ℃ is the tools' sign";
    }
}

TEST(ToolLook, TheLegendsNamesAndFiguresStandInTheWindowsFace) {
    FakeTrendSource source;
    tools::TrendWindow window(source);
    const auto* legend = window.findChild<tools::TrendLegend*>("legend");
    ASSERT_NE(legend, nullptr);
    // An item without a font of its own is drawn in the table's font, so with this loop passed,
    // the check of the legend's font below settles the face of its cells.
    for (int row = 0; row < legend->rowCount(); ++row)
        for (int column = 0; column < legend->columnCount(); ++column)
            EXPECT_FALSE(legend->item(row, column)->data(Qt::FontRole).isValid())
                << row << "," << column << ": a font of its own";
    EXPECT_EQ(QFontInfo(legend->font()).family(), QFontInfo(tools::ToolFont()).family());
}
