// Every tool dialog walked through its states on the fake line, and each visible text read: the window
// speaks Chinese, so no English word may stand in it. Names are allowed: the channels (CH1), ports
// (COM3), CSV, ID, the type letters, units, a line's settings ("9600 8N1"), paths, and the profile
// file's own keys where a refusal quotes them.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <set>

#include "commission/Profile.h"
#include "tools/CalibrationDialog.h"
#include "tools/DialogTesting.h"
#include "tools/FileDialogs.h"
#include "tools/ProfileFixture.h"
#include "tools/ScanDialog.h"

namespace {
// Words that are names, not English: units, file types and the profile file's keys.
const std::set<QString> Names = {"CH",       "COM",     "CSV",     "ID",   "ms",     "KB",      "bit",
                                 "tmx",      "profile", "version", "type", "offset", "station", "baud",
                                 "parity",   "stop",    "bits",    "none", "odd",    "even",    "id",
                                 "channels", "line",    "info",    "ini",  "INI"};

// The English words of a text: runs of two or more ASCII letters; paths, file patterns and what a
// message quotes of the user's entries ('mark') left out.
QStringList englishWords(QString text) {
    text.replace(QRegularExpression(QStringLiteral("\\S*[/*]\\S*|'[^']*'")), QStringLiteral(" "));
    QStringList words;
    for (const auto& match : QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text)) {
        const QString word = match.captured();
        if (!Names.count(word) && word != QDir::home().dirName()) words << word;  // the home folder's name
    }
    return words;
}

void addModel(QStringList& texts, const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const QModelIndex root = view->rootIndex();
    for (int column = 0; column < model->columnCount(root); ++column) {
        if (tree && tree->isColumnHidden(column)) continue;
        texts << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < std::min(model->rowCount(root), 100); ++row)
            texts << model->index(row, column, root).data().toString();
    }
    if (const auto* table = qobject_cast<const QTableView*>(view);
        table && table->verticalHeader()->isVisible())
        for (int row = 0; row < model->rowCount(root); ++row)
            texts << model->headerData(row, Qt::Vertical).toString();
}

// Every text a user can see in `window` now: titles, labels, buttons, boxes, entries, tables, tooltips.
QStringList visibleTexts(const QWidget* window) {
    QStringList texts{window->windowTitle()};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        texts << w->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
        if (const auto* box = qobject_cast<const QGroupBox*>(w)) texts << box->title();
        if (const auto* entry = qobject_cast<const QLineEdit*>(w))
            texts << entry->text() << entry->placeholderText();
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
            texts << edit->toPlainText() << edit->placeholderText();
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) addModel(texts, view);
    }
    return texts;
}

class DialogWordsTest : public ProfileFixture {
  protected:
    // Every English word in the visible texts of `window`, each with the text it stands in.
    void expectChinese(const QWidget* window, const char* state) {
        for (const QString& text : visibleTexts(window))
            for (const QString& word : englishWords(text))
                ADD_FAILURE() << state << ": '" << word.toStdString() << "' in \"" << text.toStdString()
                              << "\"";
    }
};
}  // namespace

TEST_F(DialogWordsTest, TheProfileDialogsInEachState) {
    tools::SaveProfileDialog save(line, nullptr, prompts);
    save.show();
    expectChinese(&save, "save, shown");
    line.why = "串口未打开";
    click(&save, "read");
    expectChinese(&save, "save, port closed");
    line.why.reset();
    module.silentFor = 1;
    click(&save, "read");
    ASSERT_TRUE(eventually([&] { return !save.busy(); }));
    expectChinese(&save, "save, no reply");
    module.registers[registers::Parity.address] = 2;
    click(&save, "read");
    ASSERT_TRUE(eventually([&] { return !save.busy(); }));
    click(&save, "save");
    expectChinese(&save, "save, saved");

    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    apply.show();
    expectChinese(&apply, "apply, shown");
    const char* refused[] = {"",
                             "[tmx810-profile]\nversion = 2\n",
                             "[tmx810-profile]\nversion = 1\n[x]\n",
                             "[tmx810-profile]\nversion = 1\n[channels]\ntype1 = Q\noffset2 = 0.05\n",
                             "[tmx810-profile]\nversion = 1\n[channels]\noffset2 = 99\n",
                             "[tmx810-profile]\nversion = 1\n[line]\nparity = mark\n"};
    for (const char* text : refused) {
        write(text);
        click(&apply, "open");
        expectChinese(&apply, text);
    }
    // Each file shown with the module's changes, then applied: moved, a write refused, the module lost.
    const struct {
        const char* body;
        std::function<void()> fault;
        const char* state;
    } applies[] = {
        {"[channels]\ntype1 = J\noffset1 = -0.5\n[line]\nstation = 5\nbaud = 19200\nparity = odd\n", [] {},
         "moved"},
        {"[channels]\ntype1 = K\n", [&] { module.refusesWritesTo = {registers::Types.address}; },
         "refused write"},
        {"[line]\nstation = 9\n", [&] { module.vanishesOnRestart = true; }, "lost"},
    };
    for (const auto& a : applies) {
        a.fault();
        write(QStringLiteral("[tmx810-profile]\nversion = 1\n") + a.body);
        click(&apply, "open");
        ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
        expectChinese(&apply, "changes shown");
        click(&apply, "apply");
        ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
        expectChinese(&apply, a.state);
    }
    ASSERT_FALSE(questions.isEmpty());
    for (const QString& question : questions)
        for (const QString& word : englishWords(question))
            ADD_FAILURE() << word.toStdString() << " in the question";
}

TEST_F(DialogWordsTest, TheCalibrationInEachState) {
    module.registers[registers::Temperatures.at(0)] = 7;
    module.registers[registers::Temperatures.at(1)] = static_cast<std::uint16_t>(client::FaultMark);
    module.registers[registers::Temperatures.at(2)] = 300;  // 30 °C off an ice bath: refused
    tools::CalibrationDialog dialog(line);
    dialog.show();
    for (int i = 4; i <= 8; ++i)
        child<QCheckBox>(&dialog, QStringLiteral("channel%1").arg(i).toUtf8().constData())->setChecked(false);
    expectChinese(&dialog, "channels");
    click(&dialog, "next");
    expectChinese(&dialog, "stability");
    line.window.station = 0;
    click(&dialog, "next");
    expectChinese(&dialog, "station 0");
    line.window.station = 1;
    click(&dialog, "back");
    click(&dialog, "next");
    line.holdFrom(3);
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    expectChinese(&dialog, "waiting");
    line.release();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    expectChinese(&dialog, "results");
}

TEST_F(DialogWordsTest, TheScanInEachState) {
    line.bus.add(7, {9600, client::Parity::Even});
    tools::ScanDialog dialog(line);
    dialog.show();
    expectChinese(&dialog, "shown");
    child<QCheckBox>(&dialog, "parityEven")->setChecked(true);
    child<QLineEdit>(&dialog, "stations")->setText("1-8");
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    expectChinese(&dialog, "found");
    child<QLineEdit>(&dialog, "stations")->setText("x");
    click(&dialog, "start");
    expectChinese(&dialog, "refused");
}

TEST_F(DialogWordsTest, TheFileDialogs) {
    // Qt's own words in Chinese, as the window installs them.
    QTranslator qtTexts;
    ASSERT_TRUE(qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&qtTexts);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("台架")));
    path = dir.filePath(QStringLiteral("模块.ini"));
    write("[tmx810-profile]\nversion = 1\n");
    for (auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        const auto dialog =
            tools::FileDialog(nullptr, QStringLiteral("应用模块配置"),
                              QStringLiteral("模块配置 (*.ini);;所有文件 (*)"), mode, dir.path());
        auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        bool loaded = false;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        ASSERT_TRUE(eventually([&] { return loaded; }));
        // The folder and the file are listed, with their type and date in Chinese.
        const QStringList texts = visibleTexts(dialog.get());
        EXPECT_TRUE(texts.contains(QStringLiteral("文件夹")));
        EXPECT_TRUE(texts.contains(QStringLiteral("INI 文件")));
        expectChinese(dialog.get(), mode == QFileDialog::AcceptOpen ? "open" : "save");
        snapshot(dialog.get(), mode == QFileDialog::AcceptOpen ? "file-open" : "file-save");
    }
    QCoreApplication::removeTranslator(&qtTexts);
}
