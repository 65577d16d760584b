// Every tool dialog walked through its states on the fake line, and each visible text read: in the
// window's own language, Chinese, no English word may stand in it; in English, no Chinese character.
// Names are allowed: the channels (CH1), ports (COM3), CSV, ID, the type letters, units, a line's
// settings ("9600 8N1"), paths, the profile file's own keys where a refusal quotes them, and the names
// the user gave a folder or a file. Every caption fits its control in both.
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
#include <QStyleOptionButton>
#include <QTableView>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <set>

#include "app/QtTranslation.h"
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

// The names the file dialogs' walk gives a folder and a file: the user's, in any language.
const QString Folder = QStringLiteral("台架");
const QString FileStem = QStringLiteral("模块");

// The Chinese of a text: runs of Han characters and Chinese punctuation; the names the user gave left out.
QStringList chineseRuns(QString text) {
    text.remove(Folder).remove(FileStem);
    QStringList runs;
    static const QRegularExpression chinese(
        QStringLiteral("[\\p{Han}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]+"));
    for (const auto& match : chinese.globalMatch(text)) runs << match.captured();
    return runs;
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

// A caption as drawn: "&N" shows as an underlined N.
QString drawn(QString caption) {
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return caption.replace(mnemonic, QStringLiteral("\\1"));
}

// Where a caption does not fit its control: a button's or a box's text wider than the room its frame
// leaves, a one-line label's wider than the label, a wrapped one's taller, a table's column title wider
// than its column.
QStringList cutCaptions(const QWidget* window) {
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        const QFontMetrics font(w->font());
        const auto width = [&font](const QString& caption) { return font.horizontalAdvance(drawn(caption)); };
        if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (width(button->text()) > room.width()) cut << button->text();
        }
        if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            if (width(box->text()) > room.width()) cut << box->text();
        }
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap())
            for (const QString& line : label->text().split('\n'))
                if (width(line) > label->contentsRect().width()) cut << line;
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label && label->wordWrap() && label->heightForWidth(label->width()) > label->height())
            cut << label->text();
        if (const auto* header = qobject_cast<const QHeaderView*>(w);
            header && header->orientation() == Qt::Horizontal) {
            const QFontMetrics headerMetrics(header->font());
            for (int i = 0; i < header->count(); ++i) {
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                if (!header->isSectionHidden(i) &&
                    headerMetrics.horizontalAdvance(title) > header->sectionSize(i))
                    cut << title;
            }
        }
    }
    return cut;
}

// The walks of the dialogs, each text checked in the language of the run.
class DialogWordsTest : public ProfileFixture {
  protected:
    // What a text holds of another language than the run's.
    virtual QStringList foreignWords(const QString& text) const { return englishWords(text); }
    // The window's reason for a closed port, in the run's language.
    virtual std::string portClosed() const { return "串口未打开"; }
    // The renderings' names: "<prefix><name>.png".
    virtual QString shotPrefix() const { return {}; }

    // Each word of another language in the visible texts of `window`, each with the text it stands in,
    // and each caption that is cut; and a rendering of the window.
    void expectSpoken(QWidget* window, const char* state, const QString& shot = {}) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // laid out as shown
        for (const QString& text : visibleTexts(window))
            for (const QString& word : foreignWords(text))
                ADD_FAILURE() << state << ": '" << word.toStdString() << "' in \"" << text.toStdString()
                              << "\"";
        for (const QString& caption : cutCaptions(window))
            ADD_FAILURE() << state << ": \"" << caption.toStdString() << "\" is cut";
        if (!shot.isEmpty()) snapshot(window, shotPrefix() + shot);
    }

    void walkProfileDialogs();
    void walkCalibration();
    void walkScan();
    void walkFileDialogs(const QStringList& types);
};

// The English catalog installed as the window installs it at start.
class DialogWordsInEnglish : public DialogWordsTest {
  protected:
    QStringList foreignWords(const QString& text) const override { return chineseRuns(text); }
    std::string portClosed() const override {
        return QCoreApplication::translate("frmMain", "串口未打开").toStdString();
    }
    QString shotPrefix() const override { return QStringLiteral("en-"); }

    const Translation english{Language::English};
};
}  // namespace

void DialogWordsTest::walkProfileDialogs() {
    tools::SaveProfileDialog save(line, nullptr, prompts);
    save.show();
    expectSpoken(&save, "save, shown");
    line.why = portClosed();
    click(&save, "read");
    expectSpoken(&save, "save, port closed");
    line.why.reset();
    module.silentFor = 1;
    click(&save, "read");
    ASSERT_TRUE(eventually([&] { return !save.busy(); }));
    expectSpoken(&save, "save, no reply");
    module.registers[registers::Parity.address] = 2;
    click(&save, "read");
    ASSERT_TRUE(eventually([&] { return !save.busy(); }));
    click(&save, "save");
    expectSpoken(&save, "save, saved", "profile-save");

    tools::ApplyProfileDialog apply(line, nullptr, prompts);
    apply.show();
    expectSpoken(&apply, "apply, shown");
    const char* refused[] = {"",
                             "[tmx810-profile]\nversion = 2\n",
                             "[tmx810-profile]\nversion = 1\n[x]\n",
                             "[tmx810-profile]\nversion = 1\n[channels]\ntype1 = Q\noffset2 = 0.05\n",
                             "[tmx810-profile]\nversion = 1\n[channels]\noffset2 = 99\n",
                             "[tmx810-profile]\nversion = 1\n[line]\nparity = mark\n"};
    for (const char* text : refused) {
        write(text);
        click(&apply, "open");
        expectSpoken(&apply, text);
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
        expectSpoken(&apply, "changes shown",
                     QStringLiteral("profile-apply-changes-") + QString(a.state).replace(' ', '-'));
        click(&apply, "apply");
        ASSERT_TRUE(eventually([&] { return !apply.busy(); }));
        expectSpoken(&apply, a.state, QStringLiteral("profile-apply-") + QString(a.state).replace(' ', '-'));
    }
    ASSERT_FALSE(questions.isEmpty());
    for (const QString& question : questions)
        for (const QString& word : foreignWords(question))
            ADD_FAILURE() << word.toStdString() << " in the question";
}

void DialogWordsTest::walkCalibration() {
    module.registers[registers::Temperatures.at(0)] = 7;
    module.registers[registers::Temperatures.at(1)] = static_cast<std::uint16_t>(client::FaultMark);
    module.registers[registers::Temperatures.at(2)] = 300;  // 30 °C off an ice bath: refused
    tools::CalibrationDialog dialog(line);
    dialog.show();
    for (int i = 4; i <= 8; ++i)
        child<QCheckBox>(&dialog, QStringLiteral("channel%1").arg(i).toUtf8().constData())->setChecked(false);
    expectSpoken(&dialog, "channels", "calibration-channels");
    click(&dialog, "next");
    expectSpoken(&dialog, "stability", "calibration-stability");
    line.window.station = 0;
    click(&dialog, "next");
    expectSpoken(&dialog, "station 0", "calibration-station-0");
    line.window.station = 1;
    click(&dialog, "back");
    click(&dialog, "next");
    line.holdFrom(3);
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return line.held() == 1; }));
    expectSpoken(&dialog, "waiting", "calibration-waiting");
    line.release();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    expectSpoken(&dialog, "results", "calibration-results");
}

void DialogWordsTest::walkScan() {
    line.bus.add(7, {9600, client::Parity::Even});
    tools::ScanDialog dialog(line);
    dialog.show();
    expectSpoken(&dialog, "shown");
    child<QCheckBox>(&dialog, "parityEven")->setChecked(true);
    child<QLineEdit>(&dialog, "stations")->setText("1-8");
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    expectSpoken(&dialog, "found", "scan-found");
    line.bus.refusedParities = {client::Parity::Even};
    click(&dialog, "start");
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    expectSpoken(&dialog, "a setting the port does not take");
    line.bus.refusedParities.clear();
    child<QLineEdit>(&dialog, "stations")->setText("x");
    click(&dialog, "start");
    expectSpoken(&dialog, "refused", "scan-refused");
    line.why = portClosed();
    click(&dialog, "start");
    expectSpoken(&dialog, "port closed");
}

// The folder and the file are listed, with their type and date in the run's language (`types`: the
// folder's and the file's).
void DialogWordsTest::walkFileDialogs(const QStringList& types) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(Folder));
    path = dir.filePath(FileStem + ".ini");
    write("[tmx810-profile]\nversion = 1\n");
    const QString title = QCoreApplication::translate("tools::ProfileDialogs", "应用模块配置");
    const QString filter =
        QCoreApplication::translate("tools::ProfileDialogs", "模块配置 (*.ini);;所有文件 (*)");
    for (auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        const auto dialog = tools::FileDialog(nullptr, title, filter, mode, dir.path());
        auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        bool loaded = false;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        ASSERT_TRUE(eventually([&] { return loaded; }));
        const QStringList texts = visibleTexts(dialog.get());
        for (const QString& type : types) EXPECT_TRUE(texts.contains(type)) << type.toStdString();
        const bool open = mode == QFileDialog::AcceptOpen;
        expectSpoken(dialog.get(), open ? "open" : "save", open ? "file-open" : "file-save");
    }
}

TEST_F(DialogWordsTest, TheProfileDialogsInEachState) { walkProfileDialogs(); }
TEST_F(DialogWordsTest, TheCalibrationInEachState) { walkCalibration(); }
TEST_F(DialogWordsTest, TheScanInEachState) { walkScan(); }

TEST_F(DialogWordsTest, TheFileDialogs) {
    // Qt's own words in Chinese, as the window installs them.
    QTranslator qtTexts;
    ASSERT_TRUE(qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&qtTexts);
    walkFileDialogs({QStringLiteral("文件夹"), QStringLiteral("INI 文件")});
    QCoreApplication::removeTranslator(&qtTexts);
}

TEST_F(DialogWordsInEnglish, TheProfileDialogsInEachState) { walkProfileDialogs(); }
TEST_F(DialogWordsInEnglish, TheCalibrationInEachState) { walkCalibration(); }
TEST_F(DialogWordsInEnglish, TheScanInEachState) { walkScan(); }
TEST_F(DialogWordsInEnglish, TheFileDialogs) { walkFileDialogs({"Folder", "INI file"}); }
