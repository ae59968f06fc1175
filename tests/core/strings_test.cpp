/*
 * Pins the interface texts of three languages, first as whole tables and then as single entries.
 * One test walks STRINGS and looks each key up again through tr, which checks table and lookup
 * against each other; the parameterised suite then fixes chosen texts exactly. The last two tests
 * separate the lookups: tr throws on a missing key, while tr_or hands back its fallback.
 */
#include "config/strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_support.h"

using namespace statphys;

namespace {

const Lang ALL_LANGS[] = {Lang::RU, Lang::EN, Lang::CN};

// The Russian keys are the reference set. A key added to one table alone breaks the comparison of
// sets or the count, and a key added to all three still fails until 83 is raised.
TEST(Strings, EveryLanguageHoldsTheSame83Keys) {
    ASSERT_EQ(STRINGS.size(), 3u);
    std::set<std::string_view> ru_keys;
    for (const auto& [key, text] : STRINGS.at("ru")) ru_keys.insert(key);
    EXPECT_EQ(ru_keys.size(), 83u);
    for (Lang lang : ALL_LANGS) {
        const auto& table = STRINGS.at(lang_code(lang));
        std::set<std::string_view> keys;
        for (const auto& [key, text] : table) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << lang_code(lang) << " " << key;
            EXPECT_EQ(tr(lang, key), text);
        }
        EXPECT_EQ(keys, ru_keys) << lang_code(lang);
    }
}

TEST(Strings, LanguageCodes) {
    EXPECT_EQ(lang_code(Lang::RU), "ru");
    EXPECT_EQ(lang_code(Lang::EN), "en");
    EXPECT_EQ(lang_code(Lang::CN), "cn");
}

struct TextCase {
    Lang lang;
    const char* key;
    const char* text;
};

class StringsTexts : public ::testing::TestWithParam<TextCase> {};

// The language and the key: "ru_sim_N_unit".
std::string text_case_name(const testing::TestParamInfo<TextCase>& info) {
    // Dots become underscores, so "sim.N.unit" in Russian gives "ru_sim_N_unit". GoogleTest
    // rejects duplicate names within a suite, so a language and key may be paired only once in the
    // table below.
    return std::string(lang_code(info.param.lang)) + "_" + test::case_name(info.param.key);
}

TEST_P(StringsTexts, TextIsExact) {
    const auto& c = GetParam();
    EXPECT_EQ(tr(c.lang, c.key), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringsTexts,
    ::testing::Values(TextCase{Lang::RU, "sim.N.unit", "1-100"},
                      TextCase{Lang::EN, "sim.N.unit", "5-100"},
                      TextCase{Lang::CN, "sim.N.unit", "5-100"},
                      TextCase{Lang::CN, "sim.interact.unit", "第 次迭代"},
                      TextCase{Lang::CN, "sim.bins.help", "直方图的分箱数量"},
                      TextCase{Lang::EN, "sim.bins.help", "Bins"},
                      TextCase{Lang::RU, "sim.btn.cancel_selection", "Отменить"},
                      TextCase{Lang::CN, "sim.r0.help", "平衡距离 (Morse)"},
                      TextCase{Lang::EN, "menu.start", "Start Simulation"},
                      TextCase{Lang::RU, "sim.a.help", "Жёсткость потенциала Морзе"}),
    text_case_name);

TEST(Strings, SupervisorLinePrefixes) {
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(std::string(tr(Lang::RU, "boss")).rfind("Научный руководитель: ", 0), 0u);
    EXPECT_EQ(std::string(tr(Lang::EN, "boss")).rfind("Scientific supervisor: ", 0), 0u);
    EXPECT_EQ(std::string(tr(Lang::CN, "boss")).rfind("科学指导：", 0), 0u);
    // The names after the prefix are the implementer's; they must be there.
    EXPECT_GT(tr(Lang::CN, "boss").size(), std::string_view("科学指导：").size());
}

TEST(Strings, R0IsTheLetterAndSubscriptZero) {
    for (Lang lang : ALL_LANGS) EXPECT_EQ(tr(lang, "sim.r0"), "r\u2080");
}

TEST(Strings, FallbackOnlyForMissingKeys) {
    for (Lang lang : ALL_LANGS) {
        EXPECT_EQ(tr_or(lang, "menu.authors", "Об авторах"), tr(lang, "menu.authors"));
        EXPECT_EQ(tr_or(lang, "no.such.key", "fallback"), "fallback");
        // The first test requires every table text to be non-empty, so an empty result here can
        // only be the fallback, passed through unchanged.
        EXPECT_EQ(tr_or(lang, "lbl_R", ""), "");
    }
}

TEST(Strings, DirectLookupOfMissingKeyIsAnError) {
    EXPECT_THROW(tr(Lang::EN, "no.such.key"), std::out_of_range);
}

}  // namespace
