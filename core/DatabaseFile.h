#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ambiro
{

/** A value read from a database file, with the updated flag of its row: a set
    flag asks for the asset the value names to be downloaded again.
*/
template <typename Value>
struct DatabaseField
{
    Value value {};
    bool updated = false;

    void set (Value newValue, bool newUpdated)
    {
        value = std::move (newValue);
        updated = newUpdated;
    }
};

/** The largest count a database file may declare: lists are never sized
    beyond it, whatever a downloaded file says.
*/
inline constexpr int maximumDatabaseEntries = 10000;

/** The largest database file that is read at all (a larger one is refused
    like a file that cannot be opened).
*/
inline constexpr std::int64_t maximumDatabaseFileBytes = 16 * 1024 * 1024;

/** One row of a database file: key (group and field name), value and flag. */
struct DatabaseRow
{
    std::string group;
    std::string field; // lower-cased
    std::string value;
    bool updated = false;
    int entry = -1; // within an entry run: 0, 1, ... per change of group
};

/** The three runs of a database file's rows, in file order. */
struct DatabaseRuns
{
    std::vector<DatabaseRow> databaseRows;
    std::vector<DatabaseRow> firstEntryRows;
    std::vector<DatabaseRow> secondEntryRows;
};

/** Reads a database file into cells: each line (ending at a line feed, a
    carriage return before it dropped) gets a "," appended and is cut at every
    ",". False, with no cells, when the file cannot be opened or is too large.
*/
bool readDatabaseCells (const std::string& path, std::vector<std::string>& cells);

/** Cuts the cells into rows of four (key, type, value, flag) and the rows into
    runs: database rows before the first row of group firstEntryGroup, first
    entry rows up to the first row of group secondEntryGroup, second entry rows
    after it. A last row with fewer than four cells ends the reading.
*/
DatabaseRuns splitDatabaseRows (const std::vector<std::string>& cells, const std::string& firstEntryGroup,
                                const std::string& secondEntryGroup);

/** A count or number as the files write it: a decimal integer at the start of
    the text (0 when there is none), saturating instead of overflowing.
*/
int parseDatabaseInteger (const std::string& text);

/** A count: negative counts are 0 and counts above maximumDatabaseEntries are cut to it. */
int parseDatabaseCount (const std::string& text);

/** Applies each entry row to the list element it describes; rows of an entry
    beyond the list's length (more entries than the file declared) are skipped.
*/
template <typename Record, typename Apply>
void applyDatabaseEntryRows (const std::vector<DatabaseRow>& rows, std::vector<Record>& list, Apply apply)
{
    for (const auto& row : rows)
        if (row.entry >= 0 && (std::size_t) row.entry < list.size())
            apply (row, list[(std::size_t) row.entry]);
}

/** File bytes as a framework string. Downloaded text may hold invalid UTF-8,
    which the framework's string functions must never see (some of them step
    outside a string on a broken sequence): each byte that does not begin a
    valid sequence becomes U+FFFD.
*/
juce::String databaseTextToString (const std::string& bytes);

/** Replaces every "<comma/>" by ",", the files' way of carrying a comma. */
std::string restoreCommas (std::string text);

/** Cuts a value at every ";" (blanks kept); an empty value gives no items. */
std::vector<std::string> splitDatabaseList (const std::string& value);

} // namespace ambiro
