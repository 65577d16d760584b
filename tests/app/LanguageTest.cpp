// The window in its two languages. Chinese by default, whatever the system's locale, and then exactly the
// texts it has always shown; English for a run (--lang en) or from the next start (帮助 → 语言), and then
// every visible text from the English catalog. Every caption fits its control in both.
#include <QAbstractButton>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <set>

#include "AppFixture.h"
#include "app/AppWindow.h"
#include "app/Program.h"
#include "app/QtTranslation.h"
#include "app/WindowTools.h"
#include "app/frmSplash.h"
#include "link/Module1.h"
#include "tools/AboutBox.h"
#include "tools/HelpWindow.h"
#include "tools/TrendWindow.h"

namespace {

// What a window shows: its title (where it has a title bar), each control's caption, text, list entries and
// tooltip, and the menus with their entries, each as "name: text".
QStringList shownTexts(QWidget* window) {
    QStringList shown;
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))  // else its title is never seen
        shown << window->objectName() + ".title: " + window->windowTitle();
    const auto add = [&shown](const QObject* o, const char* what, const QString& text) {
        if (!text.isEmpty()) shown << o->objectName() + "." + what + ": " + text;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w)) add(w, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, "text", button->text());
        if (auto* frame = qobject_cast<QGroupBox*>(w)) add(w, "title", frame->title());
        if (auto* box = qobject_cast<QLineEdit*>(w); box && !qobject_cast<QComboBox*>(w->parent()))
            add(w, "text", box->text());
        if (auto* monitor = qobject_cast<QPlainTextEdit*>(w)) add(w, "text", monitor->toPlainText());
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            add(w, "shown", list->currentText());
            for (int i = 0; i < list->count(); ++i) add(w, "entry", list->itemText(i));
        }
        add(w, "tooltip", w->toolTip());
    }
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        std::function<void(const QList<QAction*>&, const QString&)> menus =
            [&](const QList<QAction*>& actions, const QString& path) {
                for (QAction* action : actions) {
                    shown << "menu: " + path + action->text();
                    if (action->menu()) menus(action->menu()->actions(), path + action->text() + " > ");
                }
            };
        menus(main->menuBar()->actions(), "");
    }
    return shown;
}

bool hasChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Every word of the English catalog's translations.
std::set<QString> catalogWords() {
    QFile file(qEnvironmentVariable("TMX_SOURCE_DIR") + "/src/app/translations/tmx810_en.ts");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    std::set<QString> words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation"))
            for (const auto& match :
                 word.globalMatch(xml.readElementText(QXmlStreamReader::IncludeChildElements)))
                words.insert(match.captured());
    }
    return words;
}

// Words that are names in either language: units, channels, ports, the type letters, the line settings'
// own names, the product, the maker and its address, the build's settings, the fake devices.
const std::set<QString> Names = {"CH",   "COM",   "CLR",      "Reset", "ID",  "None",     "Odd",      "Even",
                                 "NONE", "ODD",   "EVEN",     "TMX",   "V",   "Korvanth", "KORVANTH", "WWW",
                                 "www",  "https", "korvanth", "com",   "dev", "ttyFAKE",  "English",  "K",
                                 "J",    "R",     "S",        "T",     "E",   "B",        "N"};

// A text is the English catalog's when it holds no Chinese but names, and every word in it is a word
// of the catalog's translations or a name.
::testing::AssertionResult fromTheEnglishCatalog(const QString& shown, const std::set<QString>& words) {
    QString text = shown.mid(shown.indexOf(": ") + 2);
    text.remove(QStringLiteral("中文"));  // the language's own name in the language menu
    if (hasChinese(text)) return ::testing::AssertionFailure() << "Chinese in " << shown.toStdString();
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (const auto& match : word.globalMatch(text))
        if (!words.count(match.captured()) && !Names.count(match.captured()))
            return ::testing::AssertionFailure() << "\"" << match.captured().toStdString()
                                                 << "\" is in no translation: " << shown.toStdString();
    return ::testing::AssertionSuccess();
}

// The texts of the splash and of the main window with its menus, as a run in `language` shows them at
// start (two ports, no settings stored).
struct Started {
    QStringList splash, main;
};

}  // namespace

class Languages : public AppFixture {
  protected:
    Languages() { serial.openable = {1, 3}; }

    Started start(Language language) {
        const Translation translation(language);
        EXPECT_TRUE(translation.complete());
        context.language = language;
        Program program(context, [] {});
        program.Main();
        Started started;
        started.splash = shownTexts(program.splash());
        clock.advance(1500);
        EXPECT_NE(program.mainWindow(), nullptr);
        if (program.mainWindow()) started.main = shownTexts(program.mainWindow()->window());
        return started;
    }
};

// The Chinese window as it has always been, its one new entry the language menu. Read from the tree's
// record of the texts, one per line.
TEST_F(Languages, TheDefaultRunShowsTheWindowsChineseTextsAsTheyWere) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // no say in the language
    const Started started = start(StoredLanguage(settings));
    QLocale::setDefault(QLocale::system());
    QFile file(qEnvironmentVariable("TMX_SOURCE_DIR") + "/tests/app/ChineseTexts.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList shown = started.splash + started.main;
    for (QString& line : shown) line.replace("\r", "\\r").replace("\n", "\\n");
    shown.sort();
    expected.sort();
    QStringList gone, added;
    std::set_difference(expected.begin(), expected.end(), shown.begin(), shown.end(),
                        std::back_inserter(gone));
    std::set_difference(shown.begin(), shown.end(), expected.begin(), expected.end(),
                        std::back_inserter(added));
    EXPECT_TRUE(gone.isEmpty()) << "no longer shown:\n" << gone.join('\n').toStdString();
    EXPECT_TRUE(added.isEmpty()) << "shown anew:\n" << added.join('\n').toStdString();
    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    QFile record(dir + "/ChineseTexts.txt");  // the texts as shown, for a diff against the tree's record
    if (!dir.isEmpty() && record.open(QIODevice::WriteOnly | QIODevice::Text))
        record.write((shown.join('\n') + '\n').toUtf8());
}

TEST_F(Languages, InEnglishEveryTextAtStartIsFromTheEnglishCatalog) {
    const Started started = start(Language::English);
    const std::set<QString> words = catalogWords();
    ASSERT_GT(words.size(), 100u);
    for (const QString& text : started.splash + started.main) EXPECT_TRUE(fromTheEnglishCatalog(text, words));
    EXPECT_TRUE(started.main.contains("menu: Help > Language > 中文"));
    EXPECT_TRUE(started.main.contains("Frame3.title: Temperature (℃)"));
}

// The window's own lines and message boxes as a user meets them: a refused open, a read with the port
// closed, a bad entry, a search, a sent frame and a reply that is not taken, a reply that is.
TEST_F(Languages, InEnglishTheMonitorLinesAndMessagesAreFromTheEnglishCatalog) {
    const Translation english(Language::English);
    serial.openable = {2, 3};
    auto window = std::make_unique<AppWindow>(context);
    window->show();
    frmMain& form = window->form();
    FormView& view = form.view();
    click(&form, "Command12");  // 读取所有, port closed
    serial.openable.clear();
    click(&form, "Command1");  // the hidden automatic search, on a machine without ports
    clock.advance(300 + 16 * 10);
    serial.openable = {2, 3};
    click(&form, "cmdOpenPort");  // no port chosen
    serial.unplug(3);
    view.setListIndex("ComboPort", 1);
    click(&form, "cmdOpenPort");
    view.setListIndex("ComboPort", 0);
    click(&form, "cmdOpenPort");
    ASSERT_TRUE(form.oComm().PortOpen());
    view.setText("Slaveaddr", "x");
    click(&form, "Command8");  // 读取CH1, to no station: refused
    view.setText("Slaveaddr", "1");
    view.setText("just2", "abc");
    click(&form, "Command13");  // CH2's offset: refused
    click(&form, "Command8");
    serial.deliver(Module1::WithCRC({0x02, 0x03, 0x02, 0x00, 0xEB}));  // another station's
    clock.advance(500);
    click(&form, "Command8");
    serial.deliver(Module1::WithCRC({0x01, 0x03, 0x02, 0xF8, 0x00}));  // a failed sensor
    clock.advance(500);
    click(&form, "Command61");
    serial.deliver(serial.written.back());
    clock.advance(500);
    click(&form, "Command25");  // 模块温度, unanswered
    clock.advance(3000);

    const std::set<QString> words = catalogWords();
    const QString monitor = QString::fromStdString(form.MonitorText());
    for (const char* line : {"The port is not open!", "Open failed: COM3 (/dev/ttyFAKE3): no such device",
                             "Probing: COM-16, baud rate = 300", "Search finished!",
                             "Sent: ", "Received: ", "Ignored: wrong station address",
                             "Open failed: no port chosen", "No reply: station 1, COM2 300 8N1"})
        EXPECT_TRUE(monitor.contains(line) || std::any_of(messenger.shown.begin(), messenger.shown.end(),
                                                          [&](const Message& m) { return m.text == line; }))
            << line;
    EXPECT_EQ(view.text("CH1"), "Fault");
    for (const QString& line : monitor.split("\r\n", Qt::SkipEmptyParts)) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F ]+$"));
        if (!line.contains(hex)) {
            EXPECT_TRUE(fromTheEnglishCatalog("monitor: " + line, words));
        }
    }
    ASSERT_GE(messenger.shown.size(), 4u);
    for (const Message& message : messenger.shown)
        EXPECT_TRUE(
            fromTheEnglishCatalog(QString::fromStdString("message: " + message.text + message.title), words));
    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
        EXPECT_TRUE(window->grab().save(dir + "/screenshots/en-main-used.png"));
    }
    window->close();
}

// Each caption within its control, in the control's font: a button's text within the room its frame
// leaves, a label's within the label, a frame's title clear of the buttons that stand on its top edge,
// a list's entries within its text field. Shortened words, where needed, are the catalog's.
TEST_F(Languages, EveryCaptionFitsItsControlInBothLanguages) {
    for (const Language language : {Language::Chinese, Language::English}) {
        SCOPED_TRACE(NameOf(language));
        const Translation translation(language);
        Program program(context, [] {});
        program.Main();
        std::vector<QWidget*> windows{program.splash()};
        clock.advance(1500);
        ASSERT_NE(program.mainWindow(), nullptr);
        windows.push_back(program.mainWindow());
        for (QWidget* window : windows) {
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(window) || w->objectName().isEmpty()) continue;
                const QFontMetrics metrics(w->font());
                const std::string name = w->objectName().toStdString();
                if (auto* button = qobject_cast<QPushButton*>(w)) {
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const QRect room =
                        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                    EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width())
                        << name << " \"" << button->text().toStdString() << "\"";
                }
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << name;
                }
                if (auto* frame = qobject_cast<QGroupBox*>(w)) {
                    QStyleOptionGroupBox option;
                    option.initFrom(frame);
                    option.text = frame->title();
                    option.textAlignment = frame->alignment();
                    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                    const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                       QStyle::SC_GroupBoxLabel, frame);
                    int right = frame->width();
                    for (auto* onEdge :
                         frame->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
                        if (onEdge->y() < title.top() + metrics.ascent())
                            right = std::min(right, onEdge->x());
                    EXPECT_LE(title.right(), right) << name << " \"" << frame->title().toStdString() << "\"";
                }
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    QStyleOptionComboBox option;
                    option.initFrom(list);
                    option.editable = list->isEditable();
                    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                      QStyle::SC_ComboBoxEditField, list);
                    QStringList entries{list->currentText()};
                    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
                    for (const QString& entry : entries)
                        EXPECT_LE(metrics.horizontalAdvance(entry), field.width())
                            << name << " \"" << entry.toStdString() << "\"";
                }
            }
        }
        const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
        if (dir.isEmpty()) continue;
        ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
        const QString stem = dir + "/screenshots/" + (language == Language::English ? "en" : "zh");
        EXPECT_TRUE(program.mainWindow()->window()->grab().save(stem + "-main.png"));
        if (program.splash()) {
            EXPECT_TRUE(program.splash()->grab().save(stem + "-splash.png"));
        }
    }
}

// The 帮助 menu's windows: the English usage page beside the Chinese one, and About, with no Chinese
// left but the names of faces (宋体).
TEST_F(Languages, InEnglishTheUsageWindowAndAboutSpeakEnglish) {
    for (const Language language : {Language::Chinese, Language::English}) {
        SCOPED_TRACE(NameOf(language));
        const Translation translation(language);
        tools::HelpWindow help;
        tools::AboutBox about;
        const auto* usage = help.findChild<QTextBrowser*>("usage");
        ASSERT_NE(usage, nullptr);
        const QString page = usage->toPlainText();
        EXPECT_TRUE(page.contains(language == Language::English ? "User Guide" : "使用说明"));
        QStringList shown = shownTexts(&help) + shownTexts(&about) + QStringList{"usage: " + page};
        const auto* table = about.findChild<QTableWidget*>("libraries");
        ASSERT_NE(table, nullptr);
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                shown << "libraries: " + table->item(row, column)->text();
        for (int column = 0; column < table->columnCount(); ++column)
            shown << "libraries: " + table->horizontalHeaderItem(column)->text();
        const bool chinese = std::any_of(shown.begin(), shown.end(), [](QString text) {
            return hasChinese(text.remove(QStringLiteral("宋体")));
        });
        EXPECT_EQ(chinese, language == Language::Chinese) << shown.join('\n').toStdString();
        if (language == Language::English) {
            for (QString text : shown)
                EXPECT_FALSE(hasChinese(text.remove(QStringLiteral("宋体")))) << text.toStdString();
            EXPECT_EQ(help.windowTitle(), "User Guide");
            EXPECT_EQ(about.windowTitle(), "About");
        }
        const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
        if (dir.isEmpty() || language != Language::English) continue;
        help.show();
        about.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
        EXPECT_TRUE(help.grab().save(dir + "/screenshots/en-help.png"));
        EXPECT_TRUE(about.grab().save(dir + "/screenshots/en-about.png"));
    }
}

// The trend opened from its menu on the open port: its buttons, labels, legend and status in English, the
// curves' names among them. Rendered for a look.
TEST_F(Languages, InEnglishTheTrendWindowSpeaksEnglish) {
    const Translation english(Language::English);
    serial.openable = {2};
    AppWindow window(context);
    window.show();
    frmMain& form = window.form();
    form.view().setListIndex("ComboPort", 0);
    click(&form, "cmdOpenPort");
    ASSERT_TRUE(form.oComm().PortOpen());
    form.view().setText("Slaveaddr", "1");
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* entry : menu->menu()->actions())
            if (entry->text() == "Continuous Reading and Trend…") entry->trigger();
    ASSERT_NE(window.tools(), nullptr);
    tools::TrendWindow* trend = window.tools()->trendWindow();
    ASSERT_NE(trend, nullptr);
    QStringList shown = shownTexts(trend);
    const auto* legend = trend->findChild<QTableWidget*>();
    ASSERT_NE(legend, nullptr);
    for (int row = 0; row < legend->rowCount(); ++row)
        if (legend->item(row, 0)) shown << "legend: " + legend->item(row, 0)->text();
    for (int column = 0; column < legend->columnCount(); ++column)
        shown << "legend: " + legend->horizontalHeaderItem(column)->text();
    const std::set<QString> words = catalogWords();
    for (const QString& text : shown) EXPECT_TRUE(fromTheEnglishCatalog(text, words));
    EXPECT_TRUE(shown.contains("legend: Module")) << shown.join('\n').toStdString();
    EXPECT_EQ(trend->windowTitle(), "Continuous Reading and Trend");
    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
        QCoreApplication::processEvents();  // the status line laid out for its text
        EXPECT_TRUE(trend->grab().save(dir + "/screenshots/en-trend.png"));
    }
    form.close();
}

TEST(LanguageOption, TakesTheLanguageOfOneRunOutOfTheArguments) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<Language> language;
        std::optional<std::string> unknown;
        std::vector<std::string> left;
    } cases[] = {
        {{}, std::nullopt, std::nullopt, {}},
        {{"--lang", "en"}, Language::English, std::nullopt, {}},
        {{"-platform", "offscreen", "--lang", "en"},
         Language::English,
         std::nullopt,
         {"-platform", "offscreen"}},
        {{"--lang=zh", "-style", "fusion"}, Language::Chinese, std::nullopt, {"-style", "fusion"}},
        {{"--lang", "zh", "--lang", "en"}, Language::English, std::nullopt, {}},
        {{"--lang", "fr"}, std::nullopt, "fr", {"--lang", "fr"}},
        {{"--lang"}, std::nullopt, "", {"--lang"}},
        {{"--lang=EN"}, std::nullopt, "EN", {"--lang=EN"}},
        {{"--language", "en"}, std::nullopt, std::nullopt, {"--language", "en"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"tmx810-config"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        const LanguageOption option = TakeLanguageOption(argc, argv.data());
        std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(option.language, c.language);
        EXPECT_EQ(option.unknown, c.unknown);
        if (!c.unknown) {
            EXPECT_EQ(left, c.left);
        }
        EXPECT_EQ(argv[argc], nullptr);
    }
}

TEST_F(Languages, TheStoredLanguageIsChineseUnlessEnglishWasChosen) {
    const struct {
        const char* stored;
        Language language;
    } cases[] = {{nullptr, Language::Chinese}, {"en", Language::English}, {"zh", Language::Chinese},
                 {"fr", Language::Chinese},    {"", Language::Chinese},   {"EN", Language::Chinese}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        settings.qsettings().clear();
        if (c.stored) store("Language", c.stored);
        EXPECT_EQ(StoredLanguage(settings), c.language);
    }
}

// The menu marks the language of the run; a choice is remembered and said to take effect at the next
// start, in the words of both languages where the window is Chinese.
TEST_F(Languages, TheLanguageMenuRemembersTheChoiceForTheNextStart) {
    for (const Language run : {Language::Chinese, Language::English}) {
        SCOPED_TRACE(NameOf(run));
        settings.qsettings().clear();
        messenger.shown.clear();
        const Translation translation(run);
        context.language = run;
        AppWindow window(context);
        auto* menu = window.findChild<QMenu*>("languageMenu");
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> entries = menu->actions();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->text(), "中文");
        EXPECT_EQ(entries[1]->text(), "English");
        EXPECT_EQ(entries[run == Language::English]->isChecked(), true);
        EXPECT_EQ(entries[run != Language::English]->isChecked(), false);

        const Language other = run == Language::English ? Language::Chinese : Language::English;
        entries[other == Language::English]->trigger();
        EXPECT_EQ(stored("Language"), NameOf(other));
        ASSERT_EQ(messenger.shown.size(), 1u);
        EXPECT_NE(messenger.shown[0].text.find("The language changes at the next start."), std::string::npos);
        EXPECT_EQ(hasChinese(QString::fromStdString(messenger.shown[0].text)), run == Language::Chinese);
        EXPECT_TRUE(entries[other == Language::English]->isChecked());

        entries[run == Language::English]->trigger();  // back to the run's own: nothing to say
        EXPECT_EQ(stored("Language"), NameOf(run));
        EXPECT_EQ(messenger.shown.size(), 1u);
        window.form().close();
    }
}
