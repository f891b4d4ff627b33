/*
 * Checks the lookup functions against small hand-written tables and against the embedded English
 * and Japanese ones. The lookup tests put a ScopedTable in place of JUCE's process-wide mappings,
 * call localise or localiseWithArgument, and compare the text that comes back. Since that state is
 * shared, a table must be in place before the first lookup and gone before the next one is
 * installed. The last test needs no table: it covers the upper-casing of accented letters.
 */
#include "core/Localisation.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
namespace Keys = LocalisationKeys;

/** Installs a table for one test and leaves no table behind. */
class ScopedTable
{
public:
    explicit ScopedTable (int uiLanguage) { installLocalisationTable (uiLanguage); }

    explicit ScopedTable (const juce::String& entries)
    {
        // Puts the header in front, so callers write rows only. The false keeps keys
        // case-sensitive, and setCurrentMappings takes ownership of the new object.
        juce::LocalisedStrings::setCurrentMappings (
            new juce::LocalisedStrings ("language: Test\r\ncountries: xx\r\n\r\n" + entries, false));
    }

    // Clears the mappings and does not restore an earlier table, so two ScopedTables must not be
    // nested.
    ~ScopedTable() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (Localisation, WithoutTableKeysComeBackAndTooltipsAreEmpty)
{
    const ScopedTable table (UILanguages::none);
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (localise (Keys::WARN_MAX_TRIES_REACHED_TITLE), "WARN_MAX_TRIES_REACHED_TITLE");
    // With no table the lookup yields the key itself, and because that text ends in _TOOLTIP it is
    // turned into an empty one. The variant with an argument follows the same rule.
    EXPECT_EQ (localise (Keys::HV_SETTINGS_BUTTON_TOOLTIP), "");
    EXPECT_EQ (localiseWithArgument (Keys::HV_SETTINGS_BUTTON_TOOLTIP, "x"), "");
}

TEST (Localisation, LookupRulesOnASmallTable)
{
    // In the raw literal the escapes reach the table reader as a backslash and a letter; the
    // expected text below has them resolved.
    const ScopedTable table (juce::String::fromUTF8 (R"("ONE" = "One"
"EMPTY" = ""
"EMPTY_TOOLTIP" = ""
"GIVEN_TOOLTIP" = "Shown"
"POINTS_AT_TOOLTIP" = "SOMETHING_TOOLTIP"
"USER_" = "User {_}"
"TWO_" = "{_} of {_}"
"PADDED" = " to Home Page "
"ESCAPES" = "a\"b\nc\td\'e\rf"
"LATER" = "first"
"LATER" = "second"
)"));

    struct Case
    {
        const char* key;
        const char* expected;
    };

    const Case cases[] = {
        { "ONE", "One" },
        { "one", "one" },        // keys are case-sensitive
        { "EMPTY", "EMPTY" },    // an empty text counts as absent
        { "EMPTY_TOOLTIP", "" }, // an untranslated tooltip is empty
        { "UNKNOWN_TOOLTIP", "" },
        { "GIVEN_TOOLTIP", "Shown" },
        { "POINTS_AT_TOOLTIP", "" }, // the rule looks at the text, not the key
        { "NOT_IN_TABLE", "NOT_IN_TABLE" },
        { "USER_", "User " }, // placeholder removed, blank kept
        { "TWO_", " of " },
        { "PADDED", " to Home Page " },
        { "ESCAPES", "a\"b\nc\td'e\rf" },
        { "LATER", "second" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (localise (c.key), juce::String::fromUTF8 (c.expected)) << c.key;
}

TEST (Localisation, ArgumentFillsOnlyTheFirstPlaceholder)
{
    const ScopedTable table (R"("USER_" = "User {_}"
"TWO_" = "{_} of {_}"
"PLAIN" = "No placeholder"
)");

    EXPECT_EQ (localiseWithArgument ("USER_", "2"), "User 2");
    EXPECT_EQ (localiseWithArgument ("TWO_", "3"), "3 of ");
    EXPECT_EQ (localiseWithArgument ("PLAIN", "3"), "No placeholder");
    // The argument goes in before left-over placeholders are removed: "User a{_}b" then loses the
    // one it brought along, giving "User ab".
    EXPECT_EQ (localiseWithArgument ("USER_", "a{_}b"), "User ab");
    EXPECT_EQ (localiseWithArgument ("USER_", "$(x) \"q\""), "User $(x) \"q\"");
    EXPECT_EQ (localiseWithArgument ("MISSING_", "3"), "MISSING_");
}

TEST (Localisation, EmbeddedTablesFollowUILanguage)
{
    {
        // The enclosing block ends this table's life before the Japanese one is installed.
        const ScopedTable table (UILanguages::english);
        EXPECT_EQ (localise (Keys::WARN_MAX_TRIES_REACHED_TITLE), "Max Tries Reached");
        EXPECT_EQ (localise (Keys::SUS_STR_USER_), "User ");
        EXPECT_EQ (localiseWithArgument (Keys::SUS_STR_USER_, "2"), "User 2");
        EXPECT_EQ (localise (Keys::TRAY_SONAR_TOGGLE_VIEW_HOME), " to Home Page");
        EXPECT_EQ (localise (Keys::API_ERR_UU_403_2_SE_SUCCESS),
                   "This email is already registered with Ambiro!\nCheck your inbox for a special ZAV offer!");
        EXPECT_TRUE (localise (Keys::SHT_CAM_SELECTION_EDITOR_DEFAULT).contains ("\"Ambiro Virtual Camera\""));
        // The bytes e2 80 99 are a curly apostrophe in UTF-8; the last hex escape ends there
        // because the s that follows is no hex digit.
        EXPECT_EQ (localise (Keys::WARN_NO_AUDIO_MESSAGE_),
                   juce::String::fromUTF8 ("No audio detected. Set your game\xe2\x80\x99s audio output to Speakers "));
    }
    {
        const ScopedTable table (UILanguages::japanese);
        EXPECT_EQ (localise (Keys::WARN_MAX_TRIES_REACHED_TITLE),
                   juce::String::fromUTF8 ("試行回数の上限に達しました"));
        EXPECT_EQ (localise ("Select All"), juce::String::fromUTF8 ("すべて選択"));
        EXPECT_EQ (localise (Keys::JUCE_ERROR_INPUT_OPEN_FAIL), "Couldn't open the input device!");
        EXPECT_EQ (localise (Keys::TRAY_SONAR_TOGGLE_VIEW_SETTINGS), " ");
    }
    for (const int other : { 0, 3, -1 })
    {
        // Codes that name no language get the English table.
        const ScopedTable table (other);
        EXPECT_EQ (localise (Keys::WARN_MAX_TRIES_REACHED_TITLE), "Max Tries Reached") << other;
    }
}

TEST (Localisation, JapaneseNeverFallsBackToEnglish)
{
    // A Japanese table lacking a text shows the key, never the English text.
    const ScopedTable table (juce::String::fromUTF8 (R"("WARN_MAX_TRIES_REACHED_TITLE" = ""
"HV_SETTINGS_BUTTON_TOOLTIP" = ""
)"));
    EXPECT_EQ (localise (Keys::WARN_MAX_TRIES_REACHED_TITLE), "WARN_MAX_TRIES_REACHED_TITLE");
    EXPECT_EQ (localise (Keys::HV_SETTINGS_BUTTON_TOOLTIP), "");
}

TEST (Localisation, UpperCasesAsciiAndTheAccentedPairs)
{
    const auto lower = juce::String::fromUTF8 ("áàâäéèêëíîïóôöúùûüÿñœç");
    const auto upper = juce::String::fromUTF8 ("ÁÀÂÄÉÈÊËÍÎÏÓÔÖÚÙÛÜŸÑŒÇ");
    // Counts characters, not bytes: a source read in another encoding, or accents stored as
    // separate marks, would change the length, and the comparisons below would no longer test the
    // intended letters.
    ASSERT_EQ (lower.length(), 22);
    EXPECT_EQ (toUpperCaseWithAccents (lower), upper);
    EXPECT_EQ (toUpperCaseWithAccents (upper), upper);

    EXPECT_EQ (toUpperCaseWithAccents ("distance 2.5"), "DISTANCE 2.5");
    EXPECT_EQ (toUpperCaseWithAccents (juce::String::fromUTF8 ("ヘッドセット設定 abc")),
               juce::String::fromUTF8 ("ヘッドセット設定 ABC"));
    // Letters outside the list stay as they are, whatever the process locale.
    EXPECT_EQ (toUpperCaseWithAccents (juce::String::fromUTF8 ("ßøå")), juce::String::fromUTF8 ("ßøå"));
    EXPECT_EQ (toUpperCaseWithAccents ({}), "");
}

} // namespace ambiro
