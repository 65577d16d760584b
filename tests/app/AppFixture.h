// The windows on the fakes: serial library, clock and timers, message boxes, and the test program's own
// settings store (emptied before and after each test).
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "app/AppContext.h"
#include "app/SettingsStore.h"
#include "app/frmMain.h"
#include "support/FakeClock.h"
#include "support/FakeSerialLibrary.h"
#include "support/RecordingMessenger.h"

// Each test gets its own fakes and a context built from them. The context is declared last: the
// members it is made from, including the clock that makeTimer captures through this, are
// constructed before it and destroyed after it.
class AppFixture : public ::testing::Test {
  protected:
    AppFixture() { settings.qsettings().clear(); }
    ~AppFixture() override {
        settings.qsettings().clear();
        // Writes the emptied store out now instead of leaving it to a later moment.
        settings.qsettings().sync();
    }

    // The caller owns the window and must let it go before the fixture, as a local in the test
    // body does.
    std::unique_ptr<frmMain> showMain() {
        auto window = std::make_unique<frmMain>(context);
        window->show();
        return window;
    }
    static void click(QWidget* window, const char* button) {
        form::control<QPushButton>(window, button)->click();
    }
    void store(const char* key, const char* value) { settings.SaveSetting("Config", key, value); }
    // The default "absent" tells a key never stored from one stored empty.
    QString stored(const char* key) const { return settings.GetSetting("Config", key, "absent"); }

    FakeSerialLibrary serial;
    FakeClock clock;
    RecordingMessenger messenger;
    SettingsStore settings;
    FakeEventLoop loop;
    AppContext context{.serial = serial,
                       .portDevice = [](int n) { return QStringLiteral("/dev/ttyFAKE%1").arg(n); },
                       .ticks = clock,
                       .loop = loop,
                       .messenger = messenger,
                       .makeTimer = [this] { return std::make_unique<FakeTimer>(clock); },
                       .settings = settings};
};
