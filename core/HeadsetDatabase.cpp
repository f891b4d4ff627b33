/*
 * Fills the brand and headset lists from the cells of a database file and matches device names
 * against what was filled in. The cells are split into rows for the database itself, for brands
 * and for headsets, and each group goes through a function that picks the member by the row's
 * field name. The lookups run on the result and change nothing. Callers that pass no database of
 * their own share the process-wide one.
 */
#include "core/HeadsetDatabase.h"

namespace ambiro
{
namespace
{
// A count row resizes its list at once: a smaller count drops the records at the end, a larger one
// adds blank records, and those in between keep their values. The casts rely on parseDatabaseCount
// never giving a negative number. Field names not listed here are ignored.
void applyDatabaseRow (const DatabaseRow& row, HeadsetDatabase& database)
{
    const auto& f = row.field;

    if (f == "ver")
        database.version.set (row.value, row.updated);
    else if (f == "num_brands")
        database.brands.resize ((std::size_t) (database.brandCount = parseDatabaseCount (row.value)));
    else if (f == "num_headsets")
        database.headsets.resize ((std::size_t) (database.headsetCount = parseDatabaseCount (row.value)));
    else if (f == "notification_title")
        database.notificationTitle.set (row.value, row.updated);
    else if (f == "notification_message")
        database.notificationMessage.set (row.value, row.updated);
    else if (f == "notification_id")
        database.notificationId.set (row.value, row.updated);
}

void applyBrandRow (const DatabaseRow& row, BrandRecord& brand)
{
    const auto& f = row.field;

    if (f == "name")
        brand.name.set (row.value, row.updated);
    else if (f == "brandssalespromo")
        brand.salesPromotion.set (row.value, row.updated);
    else if (f == "image")
        brand.pictureAddress.set (row.value, row.updated);
    else if (f == "uid")
        brand.uid.set (row.value, row.updated);
}

void applyHeadsetRow (const DatabaseRow& row, HeadsetRecord& headset)
{
    const auto& f = row.field;
    // Commas are put back before anything else, so the list split, the number parse and the text
    // conversions below all work on the restored value.
    const auto value = restoreCommas (row.value);
    const auto updated = row.updated;

    // A position of "-3" is stored as 0, and only the exact text "1" marks a headset as on sale,
    // so "true" gives false.
    if (f == "name")
        headset.name.set (value, updated);
    else if (f == "autodetectname")
        headset.detectionName.set (databaseTextToString (value), updated);
    else if (f == "aliasdetectname")
        headset.aliasDetectionName.set (databaseTextToString (value), updated);
    else if (f == "brand")
        headset.brand.set (value, updated);
    else if (f == "type")
        headset.type.set (value, updated);
    else if (f == "metadata")
        headset.metadata.set (splitDatabaseList (value), updated);
    else if (f == "position")
        headset.position.set (std::max (0, parseDatabaseInteger (value)), updated);
    else if (f == "eq_left")
        headset.leftCorrectionAddress.set (value, updated);
    else if (f == "eq_right")
        headset.rightCorrectionAddress.set (value, updated);
    else if (f == "image1x")
        headset.pictureAddress.set (value, updated);
    else if (f == "detail")
        headset.detail.set (value, updated);
    else if (f == "salespro")
        headset.onSale.set (value == "1", updated);
    else if (f == "salesstr")
        headset.salesText.set (value, updated);
    else if (f == "saleshyperlink")
        headset.salesLink.set (value, updated);
    else if (f == "uid")
        headset.uid.set (value, updated);
}

bool containsVoice (const juce::String& deviceName)
{
    return deviceName.containsIgnoreCase ("voice");
}
} // namespace

// The pointer leads into the headsets list, so it must not be kept across a resize of that list,
// which applying a count row can cause. If two headsets share a uid, the first is returned.
const HeadsetRecord* HeadsetDatabase::findHeadset (const std::string& wanted) const
{
    for (const auto& headset : headsets)
        if (headset.uid.value == wanted)
            return &headset;
    return nullptr;
}

HeadsetDatabase& getHeadsetDatabase()
{
    // Built on the first call. The language guards that construction against concurrent callers,
    // but nothing here locks later reads and writes.
    static HeadsetDatabase database;
    return database;
}

void applyHeadsetDatabaseCells (const std::vector<std::string>& cells, HeadsetDatabase& database)
{
    const auto runs = splitDatabaseRows (cells, "b0", "m0");

    // These rows hold the counts that size both lists, so they have to go in before the entry rows
    // are applied to those lists.
    for (const auto& row : runs.databaseRows)
        applyDatabaseRow (row, database);

    applyDatabaseEntryRows (runs.firstEntryRows, database.brands, applyBrandRow);
    applyDatabaseEntryRows (runs.secondEntryRows, database.headsets, applyHeadsetRow);
}

void parseHeadsetDatabaseFile (std::vector<std::string>& cells, const std::string& path, HeadsetDatabase& database)
{
    if (readDatabaseCells (path, cells))
        applyHeadsetDatabaseCells (cells, database);
}

juce::String findHeadsetNameForDevice (const juce::String& deviceName, const HeadsetDatabase& database)
{
    if (containsVoice (deviceName))
        return {};

    juce::String result;
    int bestLength = 0;

    for (const auto& headset : database.headsets)
    {
        // The name is kept as raw database text and converted here, while the two detection texts
        // were already converted when their rows were applied.
        for (const auto& text : { databaseTextToString (headset.name.value), headset.detectionName.value,
                                  headset.aliasDetectionName.value })
        {
            // For the device "Studio 5 Pro Stereo", a headset named "Studio 5" sets the best
            // length to 8, and one named "Studio 5 Pro" then replaces it with 12, whichever order
            // they are listed in.
            if (text.isNotEmpty() && text.length() > bestLength && deviceName.containsIgnoreCase (text))
            {
                // The result is the uid, not the text that matched.
                result = databaseTextToString (headset.uid.value);
                bestLength = text.length();
            }
        }
    }

    return result;
}

juce::String findHeadsetNameForDevice (const juce::String& deviceName)
{
    return findHeadsetNameForDevice (deviceName, getHeadsetDatabase());
}

int findHeadsetIndexForDevice (const juce::String& deviceName)
{
    if (containsVoice (deviceName))
        return -1;

    // List order decides here, not text length, so a profile with a longer, more specific text has
    // to stand before one whose text it contains.
    const auto& profiles = getHeadsetDatabase().profiles;

    for (std::size_t i = 0; i < profiles.size(); ++i)
    {
        const auto& profile = profiles[i];

        // An empty text counts as contained in every name, so without the emptiness tests a
        // profile lacking an alias would match any device.
        if ((profile.detectionText.isNotEmpty() && deviceName.containsIgnoreCase (profile.detectionText))
            || (profile.aliasDetectionText.isNotEmpty() && deviceName.containsIgnoreCase (profile.aliasDetectionText)))
            return (int) i + 1;
    }

    return -1;
}

} // namespace ambiro
