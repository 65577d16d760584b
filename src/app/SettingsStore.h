// The per-user settings store, kept under the application name (the executable's file name without its
// extension): the registry on Windows, $XDG_CONFIG_HOME/<name>/<name>.conf (~/.config by default) on Linux.
#pragma once
#include <QSettings>
#include <QString>

class SettingsStore {
  public:
    explicit SettingsStore(const QString& applicationName = defaultApplicationName());
    static QString defaultApplicationName();

    QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Written through at once, so that a crash later loses nothing.
    void SaveSetting(const QString& section, const QString& key, const QString& value);

    // A stored whole number from 0 to max, as the program writes them. Anything else (absent, not plain
    // decimal digits, beyond max) reads as 0.
    int GetNumber(const QString& section, const QString& key, int max) const;

    // For readers of other sections ("Ports").
    QSettings& qsettings() { return settings_; }

  private:
    QSettings settings_;
};
