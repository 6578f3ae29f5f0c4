// The built text tables under assets/languages: each is a JSON object holding exactly the text
// keys the game looks up, every text a non-empty string, with the same format placeholders in
// every language, and (for the languages our fonts cover) every character drawable.

#include "tests/support/CodePoints.h"
#include "tests/support/Files.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the language tables from the built assets and checks their keys, texts, placeholders and
// glyphs. readLanguage opens a file and hands its bytes to readTable, which returns either an
// error or the texts as a list of pairs; the tests assert an empty error before they look at the
// texts. textOf and placeholders then pick out what is compared between languages. The
// parameterised tests run once per language, while the plain ones try the helpers on literal input
// and check the fonts and their licences.
const fs::path kAssets = fs::path(OREMARSH_BINARY_DIR) / "assets";

// Every key the game looks up, spelled as the game spells it ("exist", "sucess", "avaiable").
// clang-format off
const std::set<std::string> kKeys = {
    // buttons
    "bt_go", "bt_practice", "bt_ready", "bt_register", "bt_send",
    // dialog titles and bodies
    "dg_alert_title", "dg_draw_title", "dg_exist_content", "dg_exist_title", "dg_leave_content",
    "dg_leave_title", "dg_login_title", "dg_lose_title", "dg_maintain_title", "dg_pause_content",
    "dg_pause_title", "dg_rank_title", "dg_rate_content", "dg_rate_title", "dg_reconnect_content",
    "dg_reconnect_title", "dg_register_title", "dg_result_title", "dg_update_content", "dg_update_title",
    "dg_wait_content", "dg_wait_title", "dg_win_title",
    // input field placeholders
    "field_account", "field_chat", "field_password", "field_re_password",
    // shop item cards
    "item_bomb_content", "item_bomb_title", "item_clover_content", "item_clover_title",
    "item_solution_content", "item_solution_title", "item_strength_content", "item_strength_title",
    // messages and labels
    "txt_bad_request", "txt_cannot_buy", "txt_competitor_left", "txt_competitor_ready",
    "txt_connect_sucess", "txt_draws", "txt_duplicated_player", "txt_failed_connect_server", "txt_failed_parse_data",
    "txt_failed_to_get_top", "txt_fill_fields", "txt_finding", "txt_game_start", "txt_incorrect_repass",
    "txt_invalid_action", "txt_invalid_characters", "txt_invalid_pass", "txt_invalid_request",
    "txt_left_chat", "txt_log_out", "txt_losses", "txt_new_competitor", "txt_no_gift_avaiable", "txt_no_response",
    "txt_not_enough_coin", "txt_online", "txt_over_limit", "txt_player", "txt_player_banned",
    "txt_player_existed", "txt_player_not_exist", "txt_player_surrender", "txt_purchase_failed",
    "txt_purchase_success", "txt_ready", "txt_register_success", "txt_room", "txt_seconds", "txt_shop",
    "txt_start_game", "txt_suggest_find", "txt_system_error", "txt_target", "txt_time_out",
    "txt_wins", "txt_you_surrender",
    // the coin packs' title, the profile's name on the home screen, the words on the buttons, the
    // practice miner's name and the version's caption
    "dg_purchase_title", "txt_profile", "bt_find", "bt_leave", "bt_next", "bt_play", "bt_rate", "bt_replay",
    "bt_resume", "bt_share", "bt_surrender", "txt_miner", "txt_version", "txt_loading",
    // the finish dialog's coins, an address the desktop could not open
    "txt_cannot_open", "txt_coins_earned",
    // the settings dialog and the how-to-play pages
    "dg_settings_title", "txt_music", "txt_effects", "txt_language", "txt_fullscreen", "txt_keys", "txt_keys_list",
    "dg_help_hook_title", "txt_help_hook", "dg_help_values_title", "txt_help_values", "dg_help_tnt_title",
    "txt_help_tnt", "dg_help_online_title", "txt_help_online",
    // a competitor whose connection dropped, while its seat waits for it
    "txt_competitor_away",
    // the private rooms: the room screen's controls and the server's answers
    "bt_private", "bt_join", "field_code", "txt_private_code", "txt_wrong_code", "txt_room_full",
    "txt_too_many_codes", "txt_code_expired",
};
// clang-format on

const char* const kLanguages[] = {"en", "vi", "ja"};

// One table as read from disk: its texts by key, or why it could not be read.
struct Table {
    // Empty means the table was read whole. When it is set, texts may hold the entries read before
    // the fault, so check this first.
    std::string error;
    // A map would merge repeated keys and hide them from the test that looks for duplicates.
    std::vector<std::pair<std::string, std::string>> texts; // in file order, duplicates kept
};

Table readTable(const std::string& json) {
    Table table;
    rapidjson::Document document;
    // The flag makes RapidJSON check the UTF-8 inside strings; by default it copies bad bytes
    // through and the parse succeeds.
    document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    if (document.HasParseError()) {
        table.error = std::string("not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                      " at byte " + std::to_string(document.GetErrorOffset());
        return table;
    }
    if (!document.IsObject()) {
        table.error = "the root is not an object";
        return table;
    }
    // Indexed rather than a range-for: RapidJSON's iterator comparison is ambiguous under C++20.
    const auto members = document.MemberBegin();
    for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i) {
        const auto& member = members[i];
        // Taking the length from RapidJSON keeps a string whole even if it contains an escaped
        // NUL, where a plain C string would stop.
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsString()) {
            table.error = "the text of \"" + key + "\" is not a string";
            return table;
        }
        table.texts.emplace_back(key, std::string(member.value.GetString(), member.value.GetStringLength()));
    }
    return table;
}

Table readLanguage(const std::string& language) {
    std::ifstream in(kAssets / "languages" / (language + ".json"), std::ios::binary);
    // Reported here because an unopened stream reads as empty text, which would show up as a
    // misleading JSON error.
    if (!in) {
        Table missing;
        missing.error = "cannot open languages/" + language + ".json";
        return missing;
    }
    return readTable({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Returns the first match when a key is repeated. A missing key gives an empty text, which has no
// placeholders, so it is the key test that reports the absence.
std::string textOf(const Table& table, const std::string& key) {
    const auto found = std::find_if(table.texts.begin(), table.texts.end(),
                                    [&key](const auto& entry) { return entry.first == key; });
    return found == table.texts.end() ? std::string() : found->second;
}

// The printf conversions in a text, in order ("%d", "%s", "%.2f", ...); "%%" is not one.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        while (end < text.size() &&
               std::string_view("-+ #0123456789.l").find(text[end]) != std::string_view::npos) {
            ++end;
        }
        // A '%' with no conversion before the end of the text is dropped, as there is no character
        // to finish it.
        if (end < text.size() && text[end] != '%') {
            found.push_back(text.substr(at, end - at + 1));
        }
        // Moving past the character at end also steps over the second half of "%%", which would
        // otherwise start a conversion of its own. Past the end of the text, find returns npos and
        // the loop stops.
        at = end + 1;
    }
    return found;
}

class TextTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TextTableTest, HoldsExactlyTheGameKeysWithNonEmptyTexts) {
    const Table table = readLanguage(GetParam());
    ASSERT_EQ(table.error, "");
    std::set<std::string> seen;
    for (const auto& [key, text] : table.texts) {
        // insert() reports false for a key already in the set, which is how a duplicate shows.
        EXPECT_TRUE(seen.insert(key).second)
            << "\"" << key << "\" appears twice; the game would only see the first";
        EXPECT_TRUE(kKeys.count(key)) << "\"" << key << "\" is not a key the game looks up";
        EXPECT_FALSE(text.empty()) << key;
        // front() and back() are undefined on an empty string, and the check above does not stop
        // the test.
        if (!text.empty()) {
            // Bytes of multi-byte UTF-8 letters can be negative as plain char, which isspace does
            // not accept; hence the casts.
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(text.front())) ||
                         std::isspace(static_cast<unsigned char>(text.back())))
                << key << ": space at an end would push a centred label off centre";
        }
    }
    // The loop above finds keys that should not be there, this one finds keys that are absent;
    // together they make the two sets equal.
    for (const std::string& key : kKeys) {
        EXPECT_TRUE(seen.count(key)) << "\"" << key << "\" is missing";
    }
}

// printf takes its arguments in the order of the conversions, so a translation that turns "%s :
// %d" into "%d : %s" would read the wrong ones. Comparing the lists as vectors catches a changed
// order as well as a changed count. For "en" the table is compared with itself.
TEST_P(TextTableTest, HasTheEnglishPlaceholdersInTheSameOrder) {
    const Table english = readLanguage("en");
    const Table table = readLanguage(GetParam());
    ASSERT_EQ(english.error, "");
    ASSERT_EQ(table.error, "");
    for (const std::string& key : kKeys) {
        EXPECT_EQ(placeholders(textOf(table, key)), placeholders(textOf(english, key))) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextTableTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The language codes are plain letters, so they serve as test names
                             // unchanged.
                             return std::string(info.param);
                         });

TEST(TextAssets, ReaderReportsBrokenTables) {
    struct Case {
        const char* json;
        const char* why;
    };
    // The last case is well-formed JSON apart from its encoding: C3 opens a two-byte sequence, but
    // 28 is "(" and cannot continue it. It fails through the validation flag in readTable.
    const Case cases[] = {
        {"{\"bt_go\": \"GO\"", "cut short"},
        {"[\"bt_go\"]", "not an object"},
        {"{\"bt_go\": 7}", "a number, not a text"},
        {"{\"bt_go\": \"\xC3\x28\"}", "invalid UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(readTable(c.json).error, "") << c.why;
    }
    // The counterpart to the broken cases: a valid letter outside ASCII must pass, so the encoding
    // check is not simply refusing high bytes.
    EXPECT_EQ(readTable("{\"bt_go\": \"Đi\"}").error, "");
}

TEST(TextAssets, PlaceholderScanFindsConversionsOnly) {
    EXPECT_EQ(placeholders("%s : %d"), (std::vector<std::string>{"%s", "%d"}));
    EXPECT_EQ(placeholders("100%% sure, %5.2f left"), (std::vector<std::string>{"%5.2f"}));
    EXPECT_TRUE(placeholders("no conversions").empty());
}

// The labels draw with fonts/font-en.ttf, or fonts/system.ttf when they ask for the system font; in
// Japanese, fonts/font-ja.ttf takes the place of both (DejaVu has no Japanese glyphs).
TEST(TextAssets, EveryLanguageDrawsWithTheFontsItIsShownIn) {
    struct Case {
        const char* language;
        std::vector<const char*> fontFiles;
    };
    const Case cases[] = {{"en", {"font-en.ttf", "system.ttf"}},
                          {"vi", {"font-en.ttf", "system.ttf"}},
                          {"ja", {"font-ja.ttf"}}};
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (const auto& [language, fontFiles] : cases) {
        const Table table = readLanguage(language);
        ASSERT_EQ(table.error, "");
        for (const char* fontFile : fontFiles) {
            // The test asks which glyphs the font has, not how they look, so the size of 40 does
            // not affect the result.
            TTF_Font* font = TTF_OpenFont((kAssets / "fonts" / fontFile).c_str(), 40);
            ASSERT_NE(font, nullptr) << fontFile << ": " << TTF_GetError();
            for (const auto& [key, text] : table.texts) {
                for (char32_t point : testsupport::codePoints(text)) {
                    // A newline breaks the line and has no glyph to draw, so fonts need not
                    // provide one.
                    if (point == U'\n') {
                        continue;
                    }
                    // The 32-bit call takes any code point, while TTF_GlyphIsProvided takes 16
                    // bits and would cut those above U+FFFF. It returns the glyph's index, with 0
                    // for a missing glyph.
                    EXPECT_TRUE(TTF_GlyphIsProvided32(font, point))
                        << fontFile << " lacks U+" << std::hex << static_cast<unsigned>(point) << " in "
                        << language << " " << key;
                }
            }
            // Fonts have to be closed while SDL_ttf is still running, so this comes before
            // TTF_Quit.
            TTF_CloseFont(font);
        }
    }
    TTF_Quit();
}

// One telltale word per licence shows that the right text lies there without tying the test to its
// full wording.
TEST(TextAssets, FontLicencesSitBesideTheFonts) {
    EXPECT_NE(testsupport::readFile(kAssets / "fonts" / "LICENSE-DejaVu.txt").find("Bitstream"), std::string::npos);
    EXPECT_NE(testsupport::readFile(kAssets / "fonts" / "LICENSE-VLGothic.txt").find("BSD-3-Clause"),
              std::string::npos);
}

} // namespace
