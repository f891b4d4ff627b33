// Checks the two embedded tables as data: their format, their keys against the
// fixture list, placeholders and the rule that no shown row is left empty.
#include "core/Localisation.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ambiro
{
namespace
{
struct Entry
{
    juce::String key;
    juce::String text; // as stored, escapes not yet resolved
};

// Problems are collected in errors rather than ending the read, so one run shows every bad row.
// Entries keep the order of the file, and a repeated key stays as a second entry.
struct ParsedTable
{
    juce::StringArray header;
    std::vector<Entry> entries;
    juce::StringArray errors;

    // Returns the first entry with exactly this key, or null when there is none. The pointer leads
    // into entries and holds only while that vector is unchanged.
    const Entry* find (const juce::String& key) const
    {
        for (const auto& e : entries)
            if (e.key == key)
                return &e;
        return nullptr;
    }
};

// Takes the character after a backslash. A second backslash is not in the list, so an escaped
// backslash is reported as an error.
bool isValidEscape (juce::juce_wchar c)
{
    return c == '"' || c == 'n' || c == 't' || c == 'r' || c == '\'';
}

/** A strict reader of the format: stricter than the framework's, so that a
    row the framework would silently misread fails here.
*/
ParsedTable parseStrictly (const juce::MemoryBlock& bytes)
{
    ParsedTable table;
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size >= 3 && (unsigned char) data[0] == 0xef && (unsigned char) data[1] == 0xbb)
        table.errors.add ("starts with a byte-order mark");
    if (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        table.errors.add ("line end after the last line");
    if (! juce::CharPointer_UTF8::isValidString (data, (int) size))
        table.errors.add ("not valid UTF-8");

    // Taking out the CR LF pairs leaves only stray line characters, and containsAnyOf finds either
    // one: "a\nb" still has its LF, while "a\r\nb" becomes "ab".
    const auto text = juce::String::fromUTF8 (data, (int) size);
    if (text.replace ("\r\n", "").containsAnyOf ("\r\n"))
        table.errors.add ("a line does not end with CR LF");

    // The empty third argument switches off quote handling, so the double quotes around keys and
    // texts cannot hide a line break. Empty lines stay as tokens, which keeps the header's blank
    // third line in its place.
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    for (auto& l : lines)
        l = l.trimCharactersAtEnd ("\r");

    // A table of fewer than three lines gives a short header, which the comparison in
    // FollowTheFileFormat then rejects.
    for (int i = 0; i < juce::jmin (3, lines.size()); ++i)
        table.header.add (lines[i]);

    for (int i = 3; i < lines.size(); ++i)
    {
        // Take the row "ONE" = "One". The search starts at 1 to skip the opening quote, so keyEnd
        // is 4, characters 5 to 8 are the separator with the text's opening quote, and the text
        // runs from 9 up to the closing quote at 12. A row with an empty text has keyEnd + 6 = 10
        // characters, the least allowed; without that check a row cut off after the text's opening
        // quote would pass, as that quote also satisfies endsWithChar.
        const auto& line = lines[i];
        const auto keyEnd = line.indexOfChar (1, '"');

        if (! line.startsWithChar ('"') || keyEnd < 0 || line.substring (keyEnd + 1, keyEnd + 5) != " = \""
            || ! line.endsWithChar ('"') || line.length() < keyEnd + 6)
        {
            table.errors.add ("line " + juce::String (i + 1) + " is not an entry: " + line);
            continue;
        }

        Entry entry { line.substring (1, keyEnd), line.substring (keyEnd + 5, line.length() - 1) };

        for (auto p = entry.text.getCharPointer(); ! p.isEmpty();)
        {
            // A backslash takes the character after it along, so the quote in a\"b is not seen on
            // its own and not reported.
            const auto c = p.getAndAdvance();
            if (c == '"')
                table.errors.add (entry.key + ": unescaped double quote");
            else if (c == '\\' && ! isValidEscape (p.getAndAdvance()))
                table.errors.add (entry.key + ": unknown escape");
        }

        table.entries.push_back (entry);
    }

    return table;
}

juce::MemoryBlock tableBytes (int uiLanguage)
{
    // The byte count leaves out the terminating zero, so the block's last byte is the table's own,
    // as the check for a final line end needs. The block copies the bytes and does not depend on
    // the local text.
    const auto text = getLocalisationTableText (uiLanguage);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

int countPlaceholders (const juce::String& text)
{
    int count = 0;
    // The search resumes three characters on, the length of the placeholder: in "{_} of {_}" the
    // hits are at 0 and 7, which gives 2.
    for (int i = text.indexOf ("{_}"); i >= 0; i = text.indexOf (i + 3, "{_}"))
        ++count;
    return count;
}

juce::StringArray expectedKeys()
{
    juce::StringArray keys;
    test::getFixtureFolder().getChildFile ("localisation/expected_keys.txt").readLines (keys);
    keys.removeEmptyStrings();
    return keys;
}

class LocalisationTables : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so both tables are parsed afresh every
    // time.
    const ParsedTable english = parseStrictly (tableBytes (UILanguages::english));
    const ParsedTable japanese = parseStrictly (tableBytes (UILanguages::japanese));

    // Rows whose Japanese text is the English one on purpose: the framework's
    // own error texts (recognised by their wording), device, product and
    // feature names, language names in their own language, key names, "OK",
    // and values shown before the real one arrives.
    const std::set<juce::String> sameInBothLanguages {
        "JUCE_ERROR_SAMPLERATE_MISMATCH",
        "JUCE_ERROR_INPUT_OPEN_FAIL",
        "WARN_NO_AUDIO_VAC_NAME_KZ",
        "WARN_NO_AUDIO_VAC_NAME_VJ",
        "WARN_NO_AUDIO_VAC_NAME_QX",
        "WARN_NO_AUDIO_VAC_NAME_PARV",
        "WARN_NO_AUDIO_VAC_NAME_QUENOR",
        "WARN_NO_AUDIO_VAC_NAME_ZQ",
        "WARN_NO_AUDIO_VAC_NAME_XJ",
        "HV_HEAD_TRACKING_BUTTON",
        "HV_HEAD_TRACKING_LABEL",
        "HV_TOUR_HT_TITLE",
        "FW_TM_LABEL",
        "SG_STR_LANGUAGE_ENGLISH",
        "SG_STR_LANGUAGE_JAPANESE",
        "SG_ACTIVATE_SHORTCUT_KEYS_LABEL",
        "SG_DEACTIVATE_SHORTCUT_KEYS_LABEL",
        "SG_SONAR_SHORTCUT_KEYS_LABEL",
        "SG_GAME_MODE_SHORTCUT_KEYS_LABEL",
        "HV_STR_CONFIG_5D1",
        "HV_STR_CONFIG_7D1",
        "SA_STR_CONFIG_5D1",
        "SA_STR_CONFIG_7D1",
        "FP_PIN_TEXT_EDITOR_WHEN_EMPTY",
        "SUS_HRTF_ID_LABEL",
        "SUS_HRTF_ID_INFO_LABEL",
        "SUS_IMAGES_INFO_LABEL",
        "WARN_STEREO_OK_BUTTON",
        "WARN_SKIP_HT_CONFIRM_BUTTON",
        "WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON",
    };
};
} // namespace

TEST_F (LocalisationTables, FollowTheFileFormat)
{
    EXPECT_EQ (english.errors, juce::StringArray()) << english.errors.joinIntoString ("\n");
    EXPECT_EQ (japanese.errors, juce::StringArray()) << japanese.errors.joinIntoString ("\n");
    EXPECT_EQ (english.header, juce::StringArray ("language: English", "countries: en", ""));
    EXPECT_EQ (japanese.header, juce::StringArray ("language: Japanese", "countries: jp", ""));
}

TEST_F (LocalisationTables, HoldExactlyTheProductKeysInOrder)
{
    const auto expected = expectedKeys();
    // Stops the test when the fixture list is missing or cut short. The comparison below then
    // covers missing, added, repeated and misplaced keys at once.
    ASSERT_EQ (expected.size(), 623);

    for (const auto* table : { &english, &japanese })
    {
        juce::StringArray keys;
        for (const auto& e : table->entries)
            keys.add (e.key);
        EXPECT_EQ (keys, expected);
    }
}

TEST_F (LocalisationTables, FrameworkReadsEveryNonEmptyRow)
{
    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        const auto table = createLocalisationTable (language);
        ASSERT_NE (table, nullptr);
        const auto& parsed = language == UILanguages::english ? english : japanese;

        for (const auto& e : parsed.entries)
        {
            if (e.text.isNotEmpty())
            {
                // The empty default is what reveals a lost row: translate without a default would
                // return the key itself, which is not empty.
                EXPECT_NE (table->translate (e.key, {}), "") << language << " " << e.key;
            }
        }
    }
    EXPECT_EQ (createLocalisationTable (UILanguages::none), nullptr);
}

TEST_F (LocalisationTables, PlaceholdersAgree)
{
    // The one intended difference: the Japanese sentence names the address.
    const std::map<juce::String, std::pair<int, int>> exceptions { { "FP_STR_INFO_EMAIL", { 0, 1 } } };
    const std::set<juce::String> completedByAppending { "FP_STATUS_TEXT_EDITOR_WAIT_BEFORE_NEW_PIN_",
                                                        "TRAY_SONAR_TOGGLE_VIEW_" };

    for (const auto& en : english.entries)
    {
        const auto* ja = japanese.find (en.key);
        ASSERT_NE (ja, nullptr) << en.key;
        const auto enCount = countPlaceholders (en.text);
        const auto jaCount = countPlaceholders (ja->text);

        // The pair holds the English count first. A listed key skips the equality check below,
        // which it could not meet.
        if (const auto it = exceptions.find (en.key); it != exceptions.end())
        {
            EXPECT_EQ (std::make_pair (enCount, jaCount), it->second) << en.key;
            continue;
        }

        EXPECT_EQ (enCount, jaCount) << en.key;

        // A key ending in an underscore must have one placeholder, or two when it starts with
        // SUS_IMAGES_; other keys have none. The keys in completedByAppending end in an underscore
        // too but must hold none. Testing the English count is enough, since the Japanese one was
        // just compared with it.
        const auto expected = ! en.key.endsWithChar ('_') || completedByAppending.count (en.key) > 0 ? 0
                              : en.key.startsWith ("SUS_IMAGES_")                                    ? 2
                                                                                                     : 1;
        EXPECT_EQ (enCount, expected) << en.key;
    }
}

TEST_F (LocalisationTables, NoShownRowIsLeftEmptyOrUntranslated)
{
    for (const auto& en : english.entries)
    {
        const auto* ja = japanese.find (en.key);
        ASSERT_NE (ja, nullptr);

        // Only tooltips may be empty: a label, title or message would show its key.
        if (! en.key.endsWith ("_TOOLTIP"))
        {
            EXPECT_TRUE (en.text.isNotEmpty()) << en.key;
        }

        // A Japanese user never sees a key where the English user sees a text.
        EXPECT_EQ (ja->text.isEmpty(), en.text.isEmpty()) << en.key;

        // Rows that are empty in both languages would compare as equal, so they are kept out of
        // this check.
        if (en.text.isNotEmpty() && sameInBothLanguages.count (en.key) == 0)
        {
            EXPECT_NE (ja->text, en.text) << en.key << " is not translated";
        }
    }
}

} // namespace ambiro
