// Feeds the database readers thousands of malformed files built from the
// grammar's own tokens and random bytes (deterministic, so failures repeat).
// Run under AddressSanitizer in the sanitizer build; here it checks that no
// input breaks the readers' bounds.
#include "core/HeadsetDatabase.h"
#include "core/TutorialDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <utility>

namespace ambiro
{
namespace
{
// The comma stands three times so that it is drawn more often, which gives more cells. The last
// entry is only a marker that makeInput turns into a real NUL byte, because a C string ends at its
// first NUL; it must stay last.
const char* const tokens[] = {
    ",",
    ",",
    ",",
    "\n",
    "\r\n",
    "\r",
    ".",
    "b0",
    "b1",
    "m0",
    "m1",
    "m2",
    "s0",
    "s1",
    "t0",
    "t1",
    "B0",
    "M0",
    "num_brands",
    "num_headsets",
    "num_sections",
    "num_tutorials",
    "ver",
    "notification_title",
    "name",
    "uid",
    "metadata",
    "position",
    "salespro",
    "show",
    "show_title",
    "autodetectname",
    "aliasdetectname",
    "image1x",
    "url",
    "1",
    "1.0",
    "0",
    "-1",
    "3",
    "10001",
    "99999999999999999999999",
    "-2147483649",
    "<comma/>",
    "<comma/",
    ";",
    ";;",
    "TRUE",
    " ",
    "\t",
    "\xff\xfe",
    "\xe6\x97\xa5",
    "(a NUL byte)",
};

// Joins 0 to 400 picks into one text. Both ends of a uniform_int_distribution are included, so
// choice can also give the table's size, one past the last token; that value stands for a random
// byte.
std::string makeInput (std::mt19937& random)
{
    std::uniform_int_distribution<int> length (0, 400);
    std::uniform_int_distribution<int> choice (0, (int) std::size (tokens));
    std::uniform_int_distribution<int> byte (0, 255);

    std::string text;
    for (int i = length (random); --i >= 0;)
    {
        const auto pick = choice (random);
        if (pick == (int) std::size (tokens))
            text += (char) byte (random);
        else if (pick == (int) std::size (tokens) - 1)
            text += '\0';
        else
            text += tokens[pick];
    }
    return text;
}

// Whatever the input was, entries stay within the maximum, the count fields match the vector
// sizes, and no headset position is negative.
void expectBounded (const HeadsetDatabase& db)
{
    EXPECT_LE (db.brands.size(), (std::size_t) maximumDatabaseEntries);
    EXPECT_LE (db.headsets.size(), (std::size_t) maximumDatabaseEntries);
    EXPECT_EQ ((int) db.brands.size(), db.brandCount);
    EXPECT_EQ ((int) db.headsets.size(), db.headsetCount);
    for (const auto& h : db.headsets)
        EXPECT_GE (h.position.value, 0);
}

void expectBounded (const TutorialDatabase& db)
{
    EXPECT_LE (db.sections.size(), (std::size_t) maximumDatabaseEntries);
    EXPECT_LE (db.tutorials.size(), (std::size_t) maximumDatabaseEntries);
    EXPECT_EQ ((int) db.sections.size(), db.sectionCount);
    EXPECT_EQ ((int) db.tutorials.size(), db.tutorialCount);
}
} // namespace

TEST (DatabaseFuzz, RandomFilesNeverBreakTheReaders)
{
    // The fixed seed gives the same numbers each time, so a failing run can be repeated with the
    // same standard library.
    std::mt19937 random (20261217);
    const auto file = juce::File::createTempFile ("dat");
    const auto path = file.getFullPathName().toStdString();

    HeadsetDatabase headsets;
    TutorialDatabase tutorials;
    std::vector<std::string> cells;

    for (int run = 0; run < 3000; ++run)
    {
        const auto input = makeInput (random);

        // Half of the runs read into the database the previous run left.
        if (run % 2 == 0)
        {
            // Multiples of ten are even, so inputs that go through the file meet empty databases;
            // odd runs apply their cells on top of older content.
            headsets = HeadsetDatabase();
            tutorials = TutorialDatabase();
        }

        // Every tenth input goes through a real file (line and cell splitting);
        // the others through the cells that such a file could give.
        if (run % 10 == 0)
        {
            ASSERT_TRUE (file.replaceWithData (input.data(), input.size()));
            parseHeadsetDatabaseFile (cells, path, headsets);
            parseTutorialDatabaseFile (cells, path, tutorials);
        }
        else
        {
            cells.clear();
            // A cell is pushed only at a comma or line feed, so text after the last one is left
            // out: "a,b\nc" gives a and b. exchange hands the cell over and empties it for the
            // next.
            std::string cell;
            for (const auto c : input)
            {
                if (c == ',' || c == '\n')
                    cells.push_back (std::exchange (cell, {}));
                else
                    cell += c;
            }
            applyHeadsetDatabaseCells (cells, headsets);
            applyTutorialDatabaseCells (cells, tutorials);
        }
        expectBounded (headsets);
        expectBounded (tutorials);

        // Matching copes with whatever the database now holds.
        findHeadsetNameForDevice (databaseTextToString (input.substr (0, 64)), headsets);

        if (HasFailure())
        {
            // Hexadecimal output shows NUL and control bytes that plain text would hide. Leaving
            // the loop with break still reaches the file's deletion.
            ADD_FAILURE() << "input of run " << run << ": "
                          << juce::String::toHexString (input.data(), (int) input.size());
            break;
        }
    }

    file.deleteFile();
}

TEST (DatabaseFuzz, HugeDeclaredCountsAreCutBeforeAllocating)
{
    HeadsetDatabase db;
    // A row is four cells, with the name first, the value third and the flag last. The first count
    // is the largest 32-bit int and the second does not fit in one; both end at the maximum.
    applyHeadsetDatabaseCells ({ "num_headsets", "i", "2147483647", "0", "num_brands", "i", "9999999999999", "0" }, db);
    EXPECT_EQ (db.headsets.size(), (std::size_t) maximumDatabaseEntries);
    EXPECT_EQ (db.brands.size(), (std::size_t) maximumDatabaseEntries);
}

TEST (DatabaseFuzz, OversizedFileIsRefusedWithoutTouchingTheDatabase)
{
    const auto file = juce::File::createTempFile ("dat");
    ASSERT_TRUE (file.replaceWithText ("ver,s,big,0\n"));
    // Grows the file with zero bytes to one byte above the limit. The valid row at its start would
    // change the version if the file were read.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) maximumDatabaseFileBytes + 1);

    HeadsetDatabase db;
    db.version.value = "kept";
    // The leftover cell shows that a refused read still empties the vector.
    std::vector<std::string> cells { "x" };
    parseHeadsetDatabaseFile (cells, file.getFullPathName().toStdString(), db);
    EXPECT_EQ (db.version.value, "kept");
    EXPECT_TRUE (cells.empty());
    file.deleteFile();
}

} // namespace ambiro
