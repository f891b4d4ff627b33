#pragma once

#include "core/DatabaseFile.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace ambiro
{

/** One headset maker of the headset chooser. */
struct BrandRecord
{
    DatabaseField<std::string> name;           // "name"
    DatabaseField<std::string> salesPromotion; // "brandssalespromo"
    DatabaseField<std::string> pictureAddress; // "image"
    juce::MemoryBlock pictureData;             // filled from the downloaded picture
    DatabaseField<std::string> uid;            // "uid"
};

/** One headset model: how to recognise it in a device name and where its
    correction filters and picture come from. The uid names it everywhere
    else (asset files, CurrentHeadset, the headphone correction).
*/
struct HeadsetRecord
{
    DatabaseField<std::string> name;                  // "name"
    juce::String firstSpareText;                      // never read from the file
    DatabaseField<juce::String> detectionName;        // "autodetectname"
    DatabaseField<juce::String> aliasDetectionName;   // "aliasdetectname"
    juce::String secondSpareText;                     // never read from the file
    DatabaseField<std::string> brand;                 // "brand": the name of its brand
    DatabaseField<std::string> type;                  // "type"
    DatabaseField<std::vector<std::string>> metadata; // "metadata", cut at ";"
    DatabaseField<int> position;                      // "position", never negative
    DatabaseField<std::string> leftCorrectionAddress; // "eq_left"
    juce::MemoryBlock leftCorrectionData;
    DatabaseField<std::string> rightCorrectionAddress; // "eq_right"
    juce::MemoryBlock rightCorrectionData;
    DatabaseField<std::string> pictureAddress; // "image1x"
    juce::MemoryBlock pictureData;
    DatabaseField<std::string> detail;    // "detail"
    DatabaseField<bool> onSale;           // "salespro": true for "1"
    DatabaseField<std::string> salesText; // "salesstr"
    DatabaseField<std::string> salesLink; // "saleshyperlink"
    DatabaseField<std::string> uid;       // "uid"
};

/** A headset profile built into the program. */
struct HeadsetProfile
{
    juce::String name, shortName, detectionText, aliasDetectionText, description, firstExtraText, secondExtraText;

    struct Data
    {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    Data picture, leftCorrection, rightCorrection; // correction files are MAT files
};

/** The headset database read from "resources.dat". */
struct HeadsetDatabase
{
    DatabaseField<std::string> version;             // "ver"
    int brandCount = 0;                             // "num_brands"
    int headsetCount = 0;                           // "num_headsets"
    DatabaseField<std::string> notificationTitle;   // "notification_title"
    DatabaseField<std::string> notificationMessage; // "notification_message"
    DatabaseField<std::string> notificationId;      // "notification_id"
    std::vector<BrandRecord> brands;
    std::vector<HeadsetRecord> headsets;
    std::vector<HeadsetProfile> profiles; // none are built in today

    /** The headset with the given uid, or null. */
    const HeadsetRecord* findHeadset (const std::string& uid) const;
};

/** The process-wide headset database, empty until filled. Message thread. */
HeadsetDatabase& getHeadsetDatabase();

/** Reads a headset database file into the database: the cells are the
    caller's working storage (emptied first, left holding the file's cells).
    Fields the file does not mention keep their values; a file that cannot be
    opened leaves the database untouched and the cells empty. Any content is
    safe: malformed rows are read as the grammar gives them, and no list grows
    beyond maximumDatabaseEntries.
*/
void parseHeadsetDatabaseFile (std::vector<std::string>& cells, const std::string& path, HeadsetDatabase& database);

/** The same over cells already read (the fuzz test feeds these directly). */
void applyHeadsetDatabaseCells (const std::vector<std::string>& cells, HeadsetDatabase& database);

/** The uid of the headset of the process-wide database whose name, detection
    name or alias is the longest text contained in the device name (ignoring
    case; the first wins a tie), or an empty text. Device names that contain
    "voice" (a headset's communication device) match nothing.
*/
juce::String findHeadsetNameForDevice (const juce::String& deviceName);

/** The same over a given database. */
juce::String findHeadsetNameForDevice (const juce::String& deviceName, const HeadsetDatabase& database);

/** The 1-based index of the first built-in profile whose detection text or
    alias the device name contains (ignoring case), or -1.
*/
int findHeadsetIndexForDevice (const juce::String& deviceName);

} // namespace ambiro
