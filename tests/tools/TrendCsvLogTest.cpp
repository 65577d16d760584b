// The trend's CSV file: its header and lines, each line in the file as soon as it is written, and what
// happens when the file cannot be opened or written.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "tools/TrendCsvLog.h"

using namespace tools;

namespace {
// 2023-11-14 22:13:20.123 UTC
constexpr std::int64_t SomeMs = 1700000000123;

// Leaves the nine temperatures empty, so a test fills in just the cells it is about.
TrendSample SampleAt(std::int64_t ms, std::uint8_t station = 1) {
    return {std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), {}, {"COM1", station, {}}};
}

// The process's local time zone for the life of the object, as a POSIX TZ rule.
class LocalZone {
  public:
    // Both members are read before the body overwrites TZ. qgetenv gives an empty array for an
    // unset variable as well as for an empty one, so had_ keeps the two apart for the destructor.
    // tzset makes the C library take up the new rule.
    explicit LocalZone(const char* rule) : before_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", rule);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }

  private:
    QByteArray before_;
    bool had_;
};

// Reads through a handle of its own while the log may still be open, so it sees what has reached
// the file and not what waits in a buffer. The marker makes a failed read show up as a readable
// mismatch.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}
}  // namespace

TEST(TrendCsvLine, LocalTimeWithMillisecondsAndOffsetThenTheStationThenOneDecimalEach) {
    // A POSIX rule counts hours west of Greenwich as positive, the opposite of ISO 8601: "CST-8"
    // is +08:00, which moves 22:13:20 to 06:13:20 of the next day.
    struct {
        const char* zone;
        const char* time;
    } const cases[] = {
        {"UTC0", "2023-11-14T22:13:20.123+00:00"},
        {"CST-8", "2023-11-15T06:13:20.123+08:00"},
        {"IST-5:30", "2023-11-15T03:43:20.123+05:30"},
        {"NST3:30", "2023-11-14T18:43:20.123-03:30"},
    };
    TrendSample sample = SampleAt(SomeMs, 17);
    // 25.04 and 99.96 check the rounding to 25.0 and 100.0; the missing seventh-from-last of these
    // values has to leave an empty cell, not shift the later ones.
    sample.celsius = {21.5, -3.2, 0.0, 1000.0, 25.04, std::nullopt, -204.7, 99.96, 30.0};
    for (const auto& c : cases) {
        const LocalZone zone(c.zone);
        EXPECT_EQ(TrendCsvLog::line(sample).toStdString(),
                  std::string(c.time) + ",17,21.5,-3.2,0.0,1000.0,25.0,,-204.7,100.0,30.0")
            << c.zone;
    }
}

TEST(TrendCsvLine, ItsTimeReadsBackAsTheSampleTime) {
    // 123 + 877 ms makes a whole second, as the third time is: the milliseconds must be written
    // even when they are zero.
    for (std::int64_t ms : {SomeMs, SomeMs + 877, std::int64_t{1719792000000}}) {
        const QString time = TrendCsvLog::line(SampleAt(ms)).section(',', 0, 0);
        EXPECT_EQ(QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch(), ms)
            << time.toStdString();
    }
}

TEST(TrendCsvLine, NothingReadIsNineEmptyCellsAfterTheStation) {
    // Nine commas after the station, one before each cell and none at the end; with the one after
    // the time that makes ten.
    EXPECT_TRUE(TrendCsvLog::line(SampleAt(SomeMs, 5)).endsWith(",5,,,,,,,,,"));
    EXPECT_EQ(TrendCsvLog::line(SampleAt(SomeMs)).count(','), 10);
}

TEST(TrendCsvLog, EachLineIsInTheFileOnceWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trend.csv");
    const LocalZone zone("UTC0");
    TrendCsvLog log;
    ASSERT_TRUE(log.open(path)) << log.error().toStdString();
    // The header is there before the first write, behind the three bytes of the UTF-8 byte order
    // mark.
    EXPECT_EQ(Contents(path),
              "\xEF\xBB\xBF时间,站地址,CH1 ℃,CH2 ℃,CH3 ℃,CH4 ℃,CH5 ℃,CH6 ℃,CH7 ℃,CH8 ℃,模块温度 ℃\n");

    TrendSample sample = SampleAt(SomeMs);
    sample.celsius[0] = 20.0;
    ASSERT_TRUE(log.write(sample));
    // The sample is reused, so its 20.0 stands in the second line too, next to the new 31.5.
    sample.time += std::chrono::milliseconds(1000);
    sample.celsius[8] = 31.5;
    ASSERT_TRUE(log.write(sample));
    EXPECT_TRUE(log.isOpen());
    EXPECT_TRUE(
        Contents(path).endsWith("\n2023-11-14T22:13:20.123+00:00,1,20.0,,,,,,,,\n"
                                "2023-11-14T22:13:21.123+00:00,1,20.0,,,,,,,,31.5\n"));
}

TEST(TrendCsvLog, ANewFileReplacesTheOneThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trend.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Over 200 bytes, so a file opened without being truncated would keep a tail of x after
        // the new header.
        old.write("an older file, longer than the header of the new one: " + QByteArray(200, 'x'));
    }
    TrendCsvLog log;
    ASSERT_TRUE(log.open(path));
    EXPECT_EQ(Contents(path), "\xEF\xBB\xBF" + (TrendCsvLog::header() + "\n").toUtf8());
}

TEST(TrendCsvLog, SaysWhyAFileCannotBeOpened) {
    QTemporaryDir dir;
    TrendCsvLog log;
    // The folder is missing and open does not create it.
    EXPECT_FALSE(log.open(dir.filePath("no such folder/trend.csv")));
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.error().isEmpty());
    EXPECT_FALSE(log.write(SampleAt(SomeMs)));
}

TEST(TrendCsvLog, SaysWhyAFileCannotBeWrittenAndClosesIt) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TrendCsvLog log;
    // The device itself opens, but writing to it fails as on a full disk; it is the header's write
    // that makes open fail.
    EXPECT_FALSE(log.open("/dev/full"));
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.error().isEmpty());
}
