// The traffic monitor's text box, with lines appended in batches: what is appended waits in a buffer and
// goes into the box at the next turn of the event loop, in one insertion. A QPlainTextEdit lays out and
// updates itself after every insertion, which made a frame logged one by one cost tens of microseconds;
// in one batch the cost of a line is the few microseconds of the text itself. Before the box handles any
// event but a paint (a key, a click, a wheel turn, a drop) the buffer goes in, and the text read through
// here includes it, so what the user types or clicks always comes after the lines appended before it.
// To be destroyed before the box: its owner keeps it as a member of the window that holds the box.
#pragma once
#include <QObject>
#include <QString>

class QPlainTextEdit;

class MonitorBox final : public QObject {
  public:
    explicit MonitorBox(QPlainTextEdit* box);
    ~MonitorBox() override;

    // Adds `line` and a line break at the end; the caret follows to the end and brings it into view.
    void append(const QString& line);
    // The box's text becomes `text`; what waits to be appended is dropped with the old text.
    void setText(const QString& text);
    // The text with what waits in the buffer, lines ending with '\n'.
    QString text();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void flush();

    QPlainTextEdit* box_;
    QString pending_;
};
