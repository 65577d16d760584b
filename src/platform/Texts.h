// The program's own texts in the language of the run. Every text is written in Chinese, the window's own
// language, and looked up by a context and that source text in the catalogs of Qt's translation system,
// which the window installs; without a lookup, or for a text the catalog lacks, the Chinese text stands.
// The layers without Qt reach the catalogs only through this seam. lupdate finds texts by these names
// (Tr as translate, TMX_TEXT as QT_TRANSLATE_NOOP).
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// A text marked for the catalogs where it is defined and translated with texts::Tr where it is used.
#define TMX_TEXT(context, source) source

namespace texts {

using Lookup = std::string (*)(const char* context, const char* source);
// Set at start, before any window is built; null: every text in Chinese.
inline Lookup lookup = nullptr;
// The language the lookup gives ("zh", "en"): tables of texts built once are kept per language.
inline std::string language = "zh";

// `source` in the language of the run.
inline std::string Tr(const char* context, const char* source) {
    return lookup ? lookup(context, source) : std::string(source);
}

// `pattern` with %1 ... %9 replaced by the arguments in order, as QString::arg does for a translated
// pattern whose words stand in another order than the source's.
inline std::string Arg(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const std::size_t n = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
            text += args.begin()[n];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace texts
