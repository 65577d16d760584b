// tmx810-config's own options, run as a process: --version and --help answer before Qt starts, so they
// need no display; every other argument still reaches Qt.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace {

struct ConfigRun {
    QProcess::ExitStatus status;
    int code;
    QString out, err;
};

// Runs the built tmx810-config with a settings directory of its own and `environment` on top.
ConfigRun runConfig(const QStringList& arguments, const std::map<QString, QString>& environment) {
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    for (const auto& [name, value] : environment) value.isNull() ? env.remove(name) : env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(TMX_CONFIG_BINARY, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tmx810-config " << arguments.join(' ').toStdString() << " did not end";
    }
    return {process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// No display to reach: a QApplication made on xcb would end the program with an error.
const std::map<QString, QString> NoDisplay = {
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};

}  // namespace

TEST(ConfigOptions, VersionAndHelpAnswerOnStandardOutputWithoutADisplay) {
    const struct {
        QStringList arguments;
        QString startsWith;
    } cases[] = {
        {{"--version"}, "tmx810-config " TMX_PROJECT_VERSION "\n"},
        {{"-v"}, "tmx810-config " TMX_PROJECT_VERSION "\n"},
        {{"-platform", "offscreen", "--version"}, "tmx810-config " TMX_PROJECT_VERSION "\n"},
        {{"--help"}, "Usage: tmx810-config "},
        {{"-h"}, "Usage: tmx810-config "},
    };
    for (const auto& c : cases) {
        const ConfigRun run = runConfig(c.arguments, NoDisplay);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << what;
        EXPECT_EQ(run.code, 0) << what;
        EXPECT_TRUE(run.out.startsWith(c.startsWith)) << what << ": " << run.out.toStdString();
        EXPECT_EQ(run.err, "") << what;
    }
    EXPECT_EQ(runConfig({"--version"}, NoDisplay).out, "tmx810-config " TMX_PROJECT_VERSION "\n")
        << "one line";
    const QString help = runConfig({"--help"}, NoDisplay).out;
    for (const char* option : {"--version", "--help", "-platform", "--lang zh|en"})
        EXPECT_TRUE(help.contains(option)) << option;
}

// Were -platform not passed on, the window would run on the offscreen platform until the test's bound.
TEST(ConfigOptions, QtsOwnOptionsReachQt) {
    const ConfigRun run = runConfig({"-platform", "nosuchplatform"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_TRUE(run.status == QProcess::CrashExit || run.code != 0);
    EXPECT_TRUE(run.err.contains("\"nosuchplatform\"")) << run.err.toStdString();
}

// An unknown language ends the program before Qt starts, with the words it takes.
TEST(ConfigOptions, ALanguageOtherThanZhOrEnIsRefusedBeforeQtStarts) {
    const struct {
        QStringList arguments;
        QString err;
    } cases[] = {
        {{"--lang", "fr"}, "tmx810-config: --lang: zh or en, not 'fr'\n"},
        {{"--lang=de"}, "tmx810-config: --lang: zh or en, not 'de'\n"},
        {{"--lang"}, "tmx810-config: --lang: zh or en, not ''\n"},
    };
    for (const auto& c : cases) {
        const ConfigRun run = runConfig(c.arguments, NoDisplay);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << what;
        EXPECT_EQ(run.code, 1) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(run.out, "") << what;
    }
}
