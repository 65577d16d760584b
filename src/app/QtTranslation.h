// The window's languages: Chinese, its own, in which every text is written, and English from the
// program's catalog. Chinese unless English is asked for, whatever the system's locale.
#pragma once
#include <QTranslator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SettingsStore;

enum class Language { Chinese, English };

// "zh" or "en", as --lang and the settings store name them; nullopt for any other word.
std::optional<Language> LanguageNamed(std::string_view name);
const char* NameOf(Language language);

// --lang WORD (or --lang=WORD): the language of one run.
struct LanguageOption {
    std::optional<Language> language;    // nullopt: not given
    std::optional<std::string> unknown;  // a word that names no language (empty: the word is missing)
};
// Takes the option out of the arguments (argv[argc] stays null), before Qt sees them; the last one given
// counts. Stops at an unknown word.
LanguageOption TakeLanguageOption(int& argc, char** argv);

// The language remembered in the settings store ([Config] Language); Chinese when none is, or an
// unknown one.
Language StoredLanguage(const SettingsStore& settings);
// Remembered for the next start.
void StoreLanguage(SettingsStore& settings, Language language);

// Qt's own texts (the standard buttons: "确定") and the program's in one language, installed in the
// application until destroyed. Built before any window: the windows take their texts when built.
class Translation {
  public:
    explicit Translation(Language language);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    Language language() const { return language_; }
    // False when a catalog it needs is missing (Qt's Chinese one comes with qt6-translations-l10n).
    bool complete() const { return complete_; }

  private:
    Language language_;
    bool complete_ = true;
    std::unique_ptr<QTranslator> qt_, own_;
};
