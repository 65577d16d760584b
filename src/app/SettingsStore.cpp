/*
 * Stores settings as text in QSettings under "section/key", so the key Language of section Config
 * is kept as Config/Language. GetNumber builds on GetSetting and checks the text itself.
 */
#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

SettingsStore::SettingsStore(const QString& applicationName)
    : settings_(QSettings::NativeFormat, QSettings::UserScope, applicationName, applicationName) {}

QString SettingsStore::defaultApplicationName() {
    // Only the last extension is cut: an executable named a.b.exe gives a.b.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

namespace {
QString path(const QString& section, const QString& key) { return section + '/' + key; }
}  // namespace

QString SettingsStore::GetSetting(const QString& section, const QString& key,
                                  const QString& defaultValue) const {
    return settings_.value(path(section, key), defaultValue).toString();
}

void SettingsStore::SaveSetting(const QString& section, const QString& key, const QString& value) {
    settings_.setValue(path(section, key), value);
    settings_.sync();
}

int SettingsStore::GetNumber(const QString& section, const QString& key, int max) const {
    const QString text = GetSetting(section, key);
    // toInt alone would also accept a sign or surrounding spaces, as in "-5" or " 5".
    const bool digitsOnly =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    bool ok = false;
    const int value = digitsOnly ? text.toInt(&ok) : 0;
    // A number too large for int leaves ok false. With max 10, "7" gives 7 and "12" gives 0.
    return ok && value <= max ? value : 0;
}
