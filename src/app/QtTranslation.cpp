/*
 * Settles the language of a run and installs its catalog. The word comes from the arguments or the
 * settings store, and LanguageNamed decides for both whether it is known. A Translation then loads
 * one catalog, Qt's own for Chinese or the program's for English, and points the hooks in texts at
 * lookUp. Its destructor resets those shared hooks, so only one Translation should live at a time.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <algorithm>

#include "app/SettingsStore.h"
#include "platform/Texts.h"

namespace {
const QString Config = QStringLiteral("Config");
const QString Key = QStringLiteral("Language");

// The layers without Qt find their texts in the same catalogs.
std::string lookUp(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

std::unique_ptr<QTranslator> installed(std::unique_ptr<QTranslator> translator) {
    // Returning null destroys the refused translator, so a non-null result is one that is
    // installed.
    if (!QCoreApplication::installTranslator(translator.get())) return nullptr;
    return translator;
}

// Qt's Simplified Chinese texts. English needs none: Qt's own texts are English.
std::unique_ptr<QTranslator> qtChinese() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return installed(std::move(translator));
}

// The program's English catalog, built from translations/tmx810_en.ts into the resources.
std::unique_ptr<QTranslator> ownEnglish() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/tmx810_en.qm"))) return nullptr;
    return installed(std::move(translator));
}
}  // namespace

std::optional<Language> LanguageNamed(std::string_view name) {
    if (name == "zh") return Language::Chinese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

const char* NameOf(Language language) { return language == Language::English ? "en" : "zh"; }

LanguageOption TakeLanguageOption(int& argc, char** argv) {
    LanguageOption option;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        std::string_view value;
        int taken = 1;
        if (word == "--lang" && i + 1 < argc) {
            value = argv[i + 1];
            taken = 2;
        } else if (word.starts_with("--lang=")) {
            value = word.substr(std::string_view("--lang=").size());
        } else if (word != "--lang") {
            continue;
        }
        option.language = LanguageNamed(value);
        // A trailing --lang arrives here with an empty value, which names no language, so unknown
        // holds an empty string.
        if (!option.language) {
            option.unknown = std::string(value);
            return option;
        }
        // The + 1 moves the closing null along. With prog --lang en -x, argc is 4 and taken 2: -x
        // moves to index 1, the null to index 2, and argc becomes 2.
        std::copy(argv + i + taken, argv + argc + 1, argv + i);
        argc -= taken;
        // The next argument now sits at i, so the step back makes the loop look at it instead of
        // skipping it.
        --i;
    }
    return option;
}

Language StoredLanguage(const SettingsStore& settings) {
    return LanguageNamed(settings.GetSetting(Config, Key).toStdString()).value_or(Language::Chinese);
}

void StoreLanguage(SettingsStore& settings, Language language) {
    settings.SaveSetting(Config, Key, NameOf(language));
}

Translation::Translation(Language language) : language_(language) {
    if (language == Language::English) {
        own_ = ownEnglish();
        complete_ = own_ != nullptr;
    } else {
        qt_ = qtChinese();
        complete_ = qt_ != nullptr;
    }
    texts::lookup = lookUp;
    texts::language = NameOf(language);
}

// The translators take themselves out of the application as they go.
Translation::~Translation() {
    // The hook is cleared before the members are destroyed, so texts stops calling lookUp while
    // the translators are still installed.
    texts::lookup = nullptr;
    texts::language = NameOf(Language::Chinese);
}
