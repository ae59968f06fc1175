// The string table's texts as Qt strings.
#pragma once

#include <QString>
#include <string_view>

#include "config/strings.h"

namespace statphys {

inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Direct lookup (see tr).
inline QString ui_text(Lang lang, std::string_view key) {
    return to_qstring(tr(lang, key));
}

// Lookup with a fallback (see tr_or).
inline QString ui_text_or(Lang lang, std::string_view key, std::string_view fallback) {
    return to_qstring(tr_or(lang, key, fallback));
}

}  // namespace statphys
