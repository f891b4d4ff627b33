/*
 * Turns the comma-separated text of a database file into rows and values. readDatabaseCells()
 * flattens the whole file into one list of cells, and splitDatabaseRows() regroups that list by
 * fours, so line boundaries no longer count after the first step. The other functions convert
 * single values. Values stay raw bytes until databaseTextToString() checks their UTF-8, and file
 * size, counts and numbers are all bounded on the way.
 */
#include "core/DatabaseFile.h"

#include <juce_core/juce_core.h>

#include <climits>

namespace ambiro
{
namespace
{
/** Cuts text at every delimiter, the last piece ending at the end of the text
    (so "a,b," gives "a" and "b", and "" gives nothing).
*/
void appendPieces (const std::string& text, char delimiter, std::vector<std::string>& pieces)
{
    std::string::size_type start = 0;

    while (start < text.size())
    {
        const auto end = text.find (delimiter, start);
        if (end == std::string::npos)
        {
            pieces.push_back (text.substr (start));
            return;
        }

        pieces.push_back (text.substr (start, end - start));
        start = end + 1;
    }
}

std::string toLowerAscii (std::string text)
{
    // Only A to Z change, so the result does not depend on the locale and the bytes of multi-byte
    // characters pass untouched.
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return text;
}

/** The length of the well-formed UTF-8 sequence at the position (no overlong
    forms, surrogates or code points beyond U+10FFFF), or 0.
*/
std::size_t decodeUtf8Sequence (const std::string& bytes, std::size_t at, juce::uint32& codePoint)
{
    const auto lead = (unsigned char) bytes[at];
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xe  ? 3
                               : (lead >> 3) == 0x1e ? 4
                                                     : 0;
    // Rejects a stray continuation byte, and a sequence cut off by the end of the text before the
    // loop below could read past it.
    if (length == 0 || at + length > bytes.size())
        return 0;

    // The mask keeps the lead byte's payload bits. For 0xc3 0xa9 the length is 2 and the mask
    // 0x1f, which leaves 3; the loop then makes (3 << 6) | 0x29 = 0xe9.
    codePoint = length == 1 ? lead : (lead & (0x7fu >> length));

    for (std::size_t k = 1; k < length; ++k)
    {
        const auto next = (unsigned char) bytes[at + k];
        if ((next & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3fu);
    }

    // Indexed by length. A code point below its entry was written with more bytes than it needs,
    // such as 0xc0 0x80 for 0.
    static constexpr juce::uint32 smallestOfLength[] = { 0, 0, 0x80, 0x800, 0x10000 };
    const bool valid
        = codePoint >= smallestOfLength[length] && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
    return valid ? length : 0;
}

bool isFlagSet (const std::string& cell)
{
    // Any other text, "true" or " 1" for example, counts as not set.
    return cell == "1" || cell == "1.0";
}
} // namespace

bool readDatabaseCells (const std::string& path, std::vector<std::string>& cells)
{
    cells.clear();

    const juce::File file (juce::String::fromUTF8 (path.c_str()));
    if (! file.existsAsFile())
        return false;

    if (file.getSize() > maximumDatabaseFileBytes)
    {
        juce::Logger::writeToLog ("Database file " + file.getFileName() + " is too large to be read; it is ignored");
        return false;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    juce::MemoryBlock bytes;
    // The limit is repeated here so that a file growing after the size check still cannot fill
    // more memory.
    in.readIntoMemoryBlock (bytes, (ssize_t) maximumDatabaseFileBytes);
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());

    std::string::size_type start = 0;
    while (start < text.size())
    {
        auto end = text.find ('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = text.size();

        auto line = text.substr (start, end - start);
        if (! lastLine && ! line.empty() && line.back() == '\r')
            line.pop_back();

        // The added comma closes the last cell: "a," gives "a" and an empty cell. An empty line
        // still gives one empty cell, which counts in the later grouping by four.
        line += ',';
        appendPieces (line, ',', cells);
        start = end + 1;
    }

    return true;
}

DatabaseRuns splitDatabaseRows (const std::vector<std::string>& cells, const std::string& firstEntryGroup,
                                const std::string& secondEntryGroup)
{
    DatabaseRuns runs;
    // Points at the run being filled and only moves forward: once entries have begun, no later row
    // goes back to databaseRows, and the second entry run can be reached only from the first.
    auto* run = &runs.databaseRows;
    std::string previousGroup;
    int entry = -1;

    for (std::size_t i = 0; i + 4 <= cells.size(); i += 4)
    {
        const auto& key = cells[i];
        const auto dot = key.find ('.');

        DatabaseRow row;
        // The first dot divides the key: "B1.Name" gives group "B1" and field "name". A key
        // without a dot has an empty group.
        row.group = dot == std::string::npos ? std::string() : key.substr (0, dot);
        row.field = toLowerAscii (dot == std::string::npos ? key : key.substr (dot + 1));
        row.value = cells[i + 2];
        row.updated = isFlagSet (cells[i + 3]);

        // Groups are compared exactly: "B0" does not start the entries.
        if (run == &runs.databaseRows && row.group == firstEntryGroup)
        {
            run = &runs.firstEntryRows;
            entry = -1;
        }
        else if (run == &runs.firstEntryRows && row.group == secondEntryGroup)
        {
            run = &runs.secondEntryRows;
            entry = -1;
        }

        if (run != &runs.databaseRows)
        {
            // Groups B1, B1, B2 get entries 0, 0, 1, and a B1 coming back after them would get 2.
            // The test for a negative entry lets a run's first row start at 0 whatever group came
            // before.
            if (entry < 0 || row.group != previousGroup)
                ++entry;

            previousGroup = row.group;
            row.entry = entry;
        }

        run->push_back (std::move (row));
    }

    return runs;
}

int parseDatabaseInteger (const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    long long value = 0;
    // Clamping after each digit keeps the product far inside long long however many digits follow.
    // The limit is one above INT_MAX so that "-2147483648" still comes out exactly.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min (value * 10 + (text[i] - '0'), (long long) INT_MAX + 1);

    if (negative)
        return (int) std::max (-value, (long long) INT_MIN);

    return (int) std::min (value, (long long) INT_MAX);
}

int parseDatabaseCount (const std::string& text)
{
    // A number too large for an int arrives here as INT_MAX, so it is cut like any other excessive
    // count.
    const auto count = parseDatabaseInteger (text);

    if (count > maximumDatabaseEntries)
    {
        juce::Logger::writeToLog ("Database file declares " + juce::String (count) + " entries; only the first "
                                  + juce::String (maximumDatabaseEntries) + " are read");
        return maximumDatabaseEntries;
    }

    return std::max (count, 0);
}

juce::String databaseTextToString (const std::string& bytes)
{
    const auto size = bytes.size();
    std::size_t i = 0;
    juce::uint32 codePoint = 0;

    // This pass only checks, so well-formed text can be converted in one call and just broken text
    // takes the slower loop.
    while (i < size)
    {
        const auto length = decodeUtf8Sequence (bytes, i, codePoint);
        if (length == 0)
            break;
        i += length;
    }

    if (i == size)
        return juce::String::fromUTF8 (bytes.data(), (int) size);

    juce::String text;

    for (i = 0; i < size;)
    {
        if (const auto length = decodeUtf8Sequence (bytes, i, codePoint); length > 0)
        {
            // A zero is dropped, as a null character would end the string early.
            if (codePoint != 0)
                text += juce::String::charToString ((juce::juce_wchar) codePoint);
            i += length;
        }
        else
        {
            text += juce::String::charToString ((juce::juce_wchar) 0xfffd);
            // Moving on by a single byte lets decoding resume at the next valid lead. A text
            // ending in the cut-off pair 0xe2 0x82 gets two replacement characters.
            ++i;
        }
    }

    return text;
}

std::string restoreCommas (std::string text)
{
    static const std::string marker ("<comma/>");

    // The search resumes just behind the inserted comma.
    for (auto at = text.find (marker); at != std::string::npos; at = text.find (marker, at + 1))
        text.replace (at, marker.size(), ",");

    return text;
}

std::vector<std::string> splitDatabaseList (const std::string& value)
{
    std::vector<std::string> items;
    // The added ";" keeps an empty last item: "a;" gives "a" and "", where appendPieces() alone
    // would give only "a".
    if (! value.empty())
        appendPieces (value + ";", ';', items);
    return items;
}

} // namespace ambiro
