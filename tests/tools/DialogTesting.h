// Helpers for the tool dialogs' tests: waiting on the window's thread while a worker runs, finding a
// dialog's controls by name, and keeping a rendering for a look by eye.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

// Serves the window's events until `done`, or false after a generous bound. The loop sleeps until an
// event comes, so a worker's requests are answered as fast as they are made.
inline bool eventually(const std::function<bool()>& done, int boundMs = 30000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    poll.start(2);
    if (!done()) loop.exec();
    return done();
}

template <class T = QPushButton>
T* child(const QWidget* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

inline void click(const QWidget* dialog, const char* button) { child<QPushButton>(dialog, button)->click(); }
inline QString status(const QWidget* dialog) { return child<QLabel>(dialog, "status")->text(); }

// Saves the dialog's rendering in ${TMX_BINARY_DIR}/screenshots/<name>.png when that is set.
inline void snapshot(QWidget* dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("TMX_BINARY_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(QDir().mkpath(dir + "/screenshots"));
    EXPECT_TRUE(dialog->grab().save(dir + "/screenshots/" + name + ".png"));
}

// Ends the test program when the scope it guards has not ended within a generous bound: a deadlock
// fails the test instead of hanging the run.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds bound)
        : thread_([this, bound] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "deadlock: still blocked after %lld s\n",
                               static_cast<long long>(bound.count()));
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};
