/*
 * Raises Tick at each timeout of a precise Qt timer, which can be switched and retimed while it
 * runs.
 */
#include "platform/QtWindowTimer.h"

QtWindowTimer::QtWindowTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick.raise(); });
}

void QtWindowTimer::setEnabled(bool enabled) {
    // Starting a running timer again would restart its interval and delay the next tick.
    if (enabled == timer_.isActive()) return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

bool QtWindowTimer::enabled() const { return timer_.isActive(); }

void QtWindowTimer::setInterval(int ms) {
    const bool running = timer_.isActive();
    // A running timer begins a full new interval here; a stopped one stays stopped.
    timer_.stop();
    timer_.setInterval(ms);
    if (running) timer_.start();
}

int QtWindowTimer::interval() const { return timer_.interval(); }
