/*
 * Checks what the headset and tutorial readers make of fixture files and of cells built by hand,
 * and how device names are matched to headsets. A file is split into cells, and these are applied
 * in rows of four to a database whose entries are created from declared counts. readHeadsets takes
 * the whole path through a file, while cellsOf feeds the applying step directly. One test fills
 * the process-wide database and puts an empty one back at its end.
 */
#include "core/HeadsetDatabase.h"
#include "core/TutorialDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
std::string fixture (const char* name)
{
    return test::getFixtureFolder().getChildFile ("databases").getChildFile (name).getFullPathName().toStdString();
}

// Each call starts from a new database, so nothing from another fixture shows in the result.
HeadsetDatabase readHeadsets (const char* name)
{
    HeadsetDatabase database;
    std::vector<std::string> cells;
    parseHeadsetDatabaseFile (cells, fixture (name), database);
    return database;
}

std::vector<std::string> uidsOf (const HeadsetDatabase& database)
{
    std::vector<std::string> uids;
    for (const auto& h : database.headsets)
        uids.push_back (h.uid.value);
    return uids;
}

/** Cells as a file would give them, from text with "|" between cells. */
std::vector<std::string> cellsOf (const std::string& text)
{
    std::vector<std::string> cells;
    juce::StringArray parts;
    // Empty parts are kept, which the count test needs: "num_headsets|int||0" gives four cells
    // with an empty third one.
    parts.addTokens (juce::String (text), "|", {});
    for (const auto& p : parts)
        cells.push_back (p.toStdString());
    return cells;
}
} // namespace

TEST (HeadsetDatabaseFile, ReadsDatabaseBrandsAndHeadsets)
{
    const auto db = readHeadsets ("headsets_basic.dat");

    EXPECT_EQ (db.version.value, "2026.3");
    EXPECT_EQ (db.brandCount, 2);
    EXPECT_EQ (db.headsetCount, 3);
    EXPECT_EQ (db.notificationTitle.value, "New headsets");
    EXPECT_TRUE (db.notificationTitle.updated);
    EXPECT_EQ (db.notificationMessage.value, "Five new models<comma/> now listed"); // database rows keep the marker

    ASSERT_EQ (db.brands.size(), 2u);
    EXPECT_EQ (db.brands[0].salesPromotion.value, "Spring sale<comma/> 20%"); // so do brand rows
    EXPECT_TRUE (db.brands[0].pictureAddress.updated);                        // flag "1.0"
    EXPECT_EQ (db.brands[1].name.value, "Kestrel");                           // field names ignore case
    EXPECT_FALSE (db.brands[1].uid.updated);                                  // flag " 1"

    // The groups m0, m1, m0 fill three entries in turn.
    EXPECT_EQ (uidsOf (db), (std::vector<std::string> { "arc", "arc-pro", "vale" }));

    const auto& arc = db.headsets[0];
    EXPECT_EQ (arc.detectionName.value, "Tessel Arc");
    EXPECT_EQ (arc.aliasDetectionName.value, "ARC USB Audio");
    EXPECT_EQ (arc.brand.value, "Tessel");
    // The metadata is split into pieces but not trimmed, so " wired" keeps its leading space.
    EXPECT_EQ (arc.metadata.value, (std::vector<std::string> { "closed", " wired" }));
    EXPECT_EQ (arc.position.value, 3);
    EXPECT_TRUE (arc.leftCorrectionAddress.updated);
    EXPECT_TRUE (arc.onSale.value);
    EXPECT_EQ (arc.salesText.value, "Save 10, today"); // headset values carry commas
    EXPECT_TRUE (arc.firstSpareText.isEmpty());

    EXPECT_FALSE (db.headsets[1].onSale.value); // only "1" puts a headset on sale
    EXPECT_TRUE (db.headsets[1].uid.updated);
    EXPECT_FALSE (db.headsets[2].name.updated); // the flag word "true" is not a set flag
    EXPECT_EQ (db.headsets[2].position.value, 0);
    EXPECT_TRUE (db.headsets[2].metadata.value.empty());
}

TEST (HeadsetDatabaseFile, DeclaredCountsAndGroupsBoundWhatIsRead)
{
    EXPECT_EQ (uidsOf (readHeadsets ("headsets_more_than_declared.dat")),
               (std::vector<std::string> { "one", "two", "three" }));

    const auto countAfterBrand = readHeadsets ("headsets_count_after_first_brand.dat");
    EXPECT_EQ (countAfterBrand.version.value, "1");
    EXPECT_TRUE (countAfterBrand.brands.empty());

    const auto capitals = readHeadsets ("headsets_groups_in_capitals.dat");
    EXPECT_EQ (capitals.version.value, "7");
    ASSERT_EQ (capitals.brands.size(), 1u);
    EXPECT_EQ (capitals.brands[0].name.value, ""); // "B0" is a database row, not a brand
    EXPECT_EQ (capitals.headsets[0].uid.value, "");

    HeadsetDatabase noBrandRow;
    // The count row creates two entries, but the m0 row has no b0 row before it, so it fills
    // neither of them.
    applyHeadsetDatabaseCells (cellsOf ("num_headsets|int|2|0|m0.uid|s|arc|0"), noBrandRow);
    EXPECT_EQ (noBrandRow.headsets.size(), 2u);
    EXPECT_EQ (noBrandRow.headsets[0].uid.value, ""); // without "b0" every row is a database row
}

TEST (HeadsetDatabaseFile, CountsAreReadSafely)
{
    struct Case
    {
        const char* value;
        int expected;
    };

    // Leading digits are used, and text without any gives 0. Values are cut to the range 0 to
    // 10000, and numbers far too long for an int end at the nearer limit instead of wrapping: the
    // long row of nines gives 10000, and with a minus sign it gives 0.
    const Case cases[] = {
        { "3", 3 },
        { "3 headsets", 3 },
        { "headsets", 0 },
        { "", 0 },
        { "-2", 0 },
        { "10000", 10000 },
        { "10001", 10000 },
        { "99999999999999999999", 10000 },
        { "-99999999999999999999", 0 },
    };

    for (const auto& c : cases)
    {
        HeadsetDatabase db;
        applyHeadsetDatabaseCells (cellsOf (std::string ("num_headsets|int|") + c.value + "|0"), db);
        EXPECT_EQ (db.headsetCount, c.expected) << c.value;
        EXPECT_EQ (db.headsets.size(), (std::size_t) c.expected) << c.value;
    }
}

TEST (HeadsetDatabaseFile, MissingFileAndUnmentionedFieldsLoseNothing)
{
    auto db = readHeadsets ("headsets_basic.dat");
    // The old cells show that a missing file still empties the vector, while the database keeps
    // its content.
    std::vector<std::string> cells { "left", "over" };

    parseHeadsetDatabaseFile (cells, fixture ("no_such_file.dat"), db);
    EXPECT_TRUE (cells.empty());
    EXPECT_EQ (db.version.value, "2026.3");
    EXPECT_EQ (db.headsets.size(), 3u);

    // A later file changes only what it names; a short last row is ignored.
    applyHeadsetDatabaseCells (cellsOf ("ver|s|2026.4|0|b0.name|s|Tessel Audio|0|m0.detail|s|x|0|m0.uid|s"), db);
    // The last row has only two of its four cells, so the uid stays "arc"; the brand's uid stays
    // because no row names it.
    EXPECT_EQ (db.version.value, "2026.4");
    EXPECT_EQ (db.brands[0].name.value, "Tessel Audio");
    EXPECT_EQ (db.brands[0].uid.value, "tessel");
    EXPECT_EQ (db.headsets[0].detail.value, "x");
    EXPECT_EQ (db.headsets[0].uid.value, "arc");
}

TEST (HeadsetDatabaseFile, CellsFollowLinesAndCommas)
{
    auto file = juce::File::createTempFile ("dat");
    // Written as raw bytes so that the line ends stay as they are. "f\r\n" loses its carriage
    // return, but the final "j\r" has no line feed after it and keeps it.
    const std::string bytes ("a,b,c,d\n\ne,f\r\ng,h,i,j\r");
    file.replaceWithData (bytes.data(), bytes.size());

    std::vector<std::string> cells;
    ASSERT_TRUE (readDatabaseCells (file.getFullPathName().toStdString(), cells));
    // An empty line gives one empty cell; only a carriage return before a line feed is dropped.
    EXPECT_EQ (cells, (std::vector<std::string> { "a", "b", "c", "d", "", "e", "f", "g", "h", "i", "j\r" }));
    file.deleteFile();
}

TEST (HeadsetMatching, LongestContainedTextWins)
{
    const auto db = readHeadsets ("headsets_basic.dat");

    struct Case
    {
        const char* device;
        const char* uid;
    };

    // The longest detection text found in the device name decides: in "Headphones (Tessel Arc
    // Pro)", "Arc Pro" has 7 characters and "Tessel Arc" has 10, so arc wins although arc-pro
    // looks closer. An empty result means no match.
    const Case cases[] = {
        { "Headphones (Arc Pro)", "arc-pro" },    // "Arc Pro" is longer than "Arc"
        { "Headphones (Tessel Arc Pro)", "arc" }, // but "Tessel Arc" is longer still
        { "Speakers (ARC USB AUDIO)", "arc" },    // the alias, ignoring case
        { "Headphones (tessel arc)", "arc" },
        { "Vale Headset", "vale" },
        { "Arc Pro Voice Chat", "" }, // a communication device never matches
        { "HEADSET VOICE", "" },
        { "Unknown Device", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findHeadsetNameForDevice (c.device, db), juce::String (c.uid)) << c.device;

    // Equal lengths: the earlier headset keeps the match.
    HeadsetDatabase tie;
    applyHeadsetDatabaseCells (
        cellsOf (
            "num_headsets|i|2|0|b0.uid|s|b|0|m0.name|s|Kappa|0|m0.uid|s|first|0|m1.name|s|Omega|0|m1.uid|s|second|0"),
        tie);
    EXPECT_EQ (findHeadsetNameForDevice ("Omega Kappa", tie), "first");
}

TEST (HeadsetMatching, ProcessWideDatabaseAndBuiltInProfiles)
{
    // A reference to the database that the one-argument calls below search, so assigning to db
    // changes what they find.
    auto& db = getHeadsetDatabase();
    db = readHeadsets ("headsets_basic.dat");
    EXPECT_EQ (findHeadsetNameForDevice ("Tessel Arc"), "arc");
    EXPECT_EQ (findHeadsetIndexForDevice ("Tessel Arc"), -1); // no profile is built in

    HeadsetProfile profile;
    profile.aliasDetectionText = "Studio Cans";
    // The match is the second profile and the result is 2, so profiles are numbered from 1, and -1
    // means no match. The default profile in front must not win with its empty alias.
    db.profiles = { HeadsetProfile(), profile };
    EXPECT_EQ (findHeadsetIndexForDevice ("My STUDIO CANS"), 2);
    // Communication devices are left out for built-in profiles too: the alias is contained here,
    // but so is "Voice".
    EXPECT_EQ (findHeadsetIndexForDevice ("Studio Cans Voice"), -1);

    // Later tests in the same process would otherwise see these headsets and profiles.
    db = HeadsetDatabase();
}

TEST (TutorialDatabaseFile, ReadsSectionsAndTutorials)
{
    TutorialDatabase db;
    std::vector<std::string> cells;
    parseTutorialDatabaseFile (cells, fixture ("tutorials_basic.dat"), db);

    EXPECT_EQ (db.version.value, "5");
    ASSERT_EQ (db.sections.size(), 2u);
    EXPECT_EQ (db.sections[0].title.value, "Shooters<comma/> tactical"); // sections keep the marker
    EXPECT_TRUE (db.sections[0].shown.value);
    EXPECT_FALSE (db.sections[1].shown.value); // "yes" is not true

    ASSERT_EQ (db.tutorials.size(), 2u);
    EXPECT_EQ (db.tutorials[0].name.value, "Setting up, step one");
    EXPECT_TRUE (db.tutorials[0].name.updated);
    EXPECT_TRUE (db.tutorials[0].titleShown.value);
    EXPECT_TRUE (db.tutorials[0].shown.value);
    EXPECT_FALSE (db.tutorials[1].shown.value); // "1" is not true here
    EXPECT_EQ (db.tutorials[1].id.value, "");   // the short last row is ignored
}

} // namespace ambiro

namespace ambiro
{

TEST (DatabaseText, InvalidUtf8BecomesReplacementCharacters)
{
    const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);

    struct Case
    {
        std::string bytes;
        juce::String expected;
    };

    // One replacement character stands for each byte that cannot be used: the cut-off e6 97 gives
    // two, the surrogate's ed a0 80 gives three. The text with ff is split into two literals
    // because "b" is a hexadecimal digit and would otherwise join the \xff escape.
    const Case cases[] = {
        { "Arc Pro", "Arc Pro" },
        { "\xe6\x97\xa5\xe6\x9c\xac", juce::String::fromUTF8 ("日本") },
        { "a\xff"
          "b",
          "a" + replacement + "b" },
        { "a\xe6\x97", "a" + replacement + replacement },                              // cut short
        { "\xc0\x80", replacement + replacement },                                     // overlong
        { "\xed\xa0\x80", replacement + replacement + replacement },                   // a surrogate
        { "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement }, // beyond U+10FFFF
    };

    for (const auto& c : cases)
    {
        const auto text = databaseTextToString (c.bytes);
        EXPECT_EQ (text, c.expected);
        // Checked apart from the expected text: the result must be valid UTF-8 however broken the
        // bytes were.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
}

} // namespace ambiro
