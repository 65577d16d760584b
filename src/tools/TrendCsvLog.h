// A trend's samples in a CSV file: a header, then one line per sample, each written through to the file
// at once, so that a crash or an unplugged adapter loses nothing already read.
#pragma once
#include <QFile>
#include <QString>

#include "tools/TrendSource.h"

namespace tools {

class TrendCsvLog {
  public:
    // "时间,站地址,CH1 ℃,...,模块温度 ℃"
    static QString header();
    // The local time in ISO 8601 with milliseconds and its offset, the station read, then the nine values
    // with one decimal, empty where one is missing.
    static QString line(const TrendSample& sample);

    // Starts a new file at `path` (one already there is replaced) with the header; false when it cannot
    // be opened or written, error() saying why.
    bool open(const QString& path);
    // Appends the sample's line; false when it cannot be written, and the file is closed.
    bool write(const TrendSample& sample);
    void close();

    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // Why the last open or write failed, in the system's words.
    QString error() const { return error_; }

  private:
    bool writeLine(const QString& text);

    QFile file_;
    QString error_;
};

}  // namespace tools
