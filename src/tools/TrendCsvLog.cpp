/*
 * Formats trend samples as comma-separated text and appends them to one file. line() has to give
 * its cells in the order of header(), since nothing else ties a value to its curve. open() and
 * write() both go through writeLine(), which closes the file on failure, so later samples are
 * refused until open() succeeds again.
 */
#include "tools/TrendCsvLog.h"

#include <QDateTime>
#include <QStringList>

#include "tools/ToolLook.h"
#include "tools/TrendSeries.h"

namespace tools {

namespace {
// "+08:00", "-03:30"
QString OffsetText(int seconds) {
    // The sign is written apart and the digits come from the magnitude: -12600 s gives 210
    // minutes, split into 3 and 30, hence "-03:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? '-' : '+')
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'));
}

QString TimeText(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + OffsetText(local.offsetFromUtc());
}
}  // namespace

QString TrendCsvLog::header() {
    QStringList cells{QStringLiteral("时间"), QStringLiteral("站地址")};
    for (int curve = 0; curve < TrendCurves; ++curve)
        cells << QString::fromUtf8(CurveName(curve)) + ' ' + Celsius;
    return cells.join(',');
}

QString TrendCsvLog::line(const TrendSample& sample) {
    QStringList cells{TimeText(sample.time), QString::number(sample.module.station)};
    // A missing value still takes up its cell, so the curves after it stay under their headings.
    for (const auto& value : sample.celsius) cells << (value ? QString::number(*value, 'f', 1) : QString());
    return cells.join(',');
}

bool TrendCsvLog::open(const QString& path) {
    close();
    error_.clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    // The byte order mark tells spreadsheet programs that the file is UTF-8.
    return writeLine(QStringLiteral("\uFEFF") + header());
}

bool TrendCsvLog::write(const TrendSample& sample) { return isOpen() && writeLine(line(sample)); }

void TrendCsvLog::close() { file_.close(); }

bool TrendCsvLog::writeLine(const QString& text) {
    const QByteArray bytes = (text + '\n').toUtf8();
    if (file_.write(bytes) == bytes.size() && file_.flush()) return true;
    // Read before close(), which clears the file's own error text.
    error_ = file_.errorString();
    file_.close();
    return false;
}

}  // namespace tools
