// The interface languages and the table of every text that the interface shows in more
// than one language.
#pragma once

#include <map>
#include <string_view>

namespace statphys {

enum class Lang { RU, EN, CN };

// The two-letter code that selects a language's table: "ru", "en", "cn".
std::string_view lang_code(Lang lang);

using TextTable = std::map<std::string_view, std::string_view>;
// Language code -> key -> text. Constant for the life of the process.
extern const std::map<std::string_view, TextTable> STRINGS;

// Direct lookup. A key missing from the language's table is a programming error:
// std::out_of_range propagates.
std::string_view tr(Lang lang, std::string_view key);
// Lookup with a fallback text for a key that the language's table lacks.
std::string_view tr_or(Lang lang, std::string_view key, std::string_view fallback);

}  // namespace statphys
