/*
 * Loads what is already stored on disk and then opens the gate for the online update. Each reader
 * parses its database on the calling thread, queues load jobs for the asset files and records a
 * version; the jobs run on the manager's pool and hand their bytes to the listeners. The two
 * readers meet only in the manager: startUpdate does nothing until both read flags are set, so the
 * reader that finishes second is the one that can begin a run.
 */
#include "web/ResourceReaders.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/DatabaseFile.h"
#include "core/TutorialDatabase.h"

namespace ambiro
{

namespace
{
enum class AssetKind
{
    asset,
    leftEq,
    rightEq,
    tutorialMedia
};

/** Reads one stored asset and hands it to the listeners; a missing or empty
    file flags the data as missing so that the next update fetches it.
*/
void runLoadJob (ResourceManager& manager, const juce::File& folder, AssetKind kind, const juce::String& name,
                 const juce::String& suffix)
{
    const auto file = readStoredAssetFile (folder.getChildFile (name + suffix));
    juce::MemoryBlock bytes;

    // A zero-byte file counts as missing. The loaded block is tested again because the file can
    // shrink or vanish between the size check and the read.
    const auto readable = file.existsAsFile() && file.getSize() > 0 && file.loadFileAsData (bytes) && ! bytes.isEmpty();

    // Tutorial media sets the tutorial flag and the other three kinds share the headset flag, so
    // one absent EQ side is enough to mark the headset data as missing.
    if (! readable)
    {
        (kind == AssetKind::tutorialMedia ? manager.tutorialDataMissing : manager.headsetDataMissing) = true;
        return;
    }

    switch (kind)
    {
        case AssetKind::asset:
            manager.deliverAsset (name, bytes);
            break;
        case AssetKind::leftEq:
            manager.deliverHeadphoneEq (name, bytes, true);
            break;
        case AssetKind::rightEq:
            manager.deliverHeadphoneEq (name, bytes, false);
            break;
        case AssetKind::tutorialMedia:
            manager.deliverTutorialAsset (name, bytes);
            break;
    }
}

void queueLoadJob (ResourceManager& manager, const juce::File& folder, AssetKind kind, const juce::String& name,
                   const juce::String& suffix)
{
    // The name comes out of the database file and ends up in a path. An empty name is tested on
    // its own, because the suffix alone, such as "_left.dat", still looks like a file name.
    if (! AppPaths::isPlainFileName (name + suffix) || name.isEmpty())
    {
        writeLogLine ("Resources", "skipped a stored asset whose id is not a plain file name");
        return;
    }

    // The manager outlives its pool's jobs: its destruction stops and joins the pool first.
    manager.pool.enqueue ([&manager, folder, kind, name, suffix] { runLoadJob (manager, folder, kind, name, suffix); });
}
} // namespace

void readHeadsetDatabase (ResourceManager& manager, HeadsetDatabase& database)
{
    const auto dataFolder = AppPaths::getDataFolder();
    const auto stored = readStoredAssetFile (dataFolder.getChildFile ("resources.dat"));

    if (stored.existsAsFile())
    {
        std::vector<std::string> cells;
        parseHeadsetDatabaseFile (cells, stored.getFullPathName().toStdString(), database);

        const auto assets = dataFolder.getChildFile ("assets");

        if (assets.isDirectory())
        {
            // Handed over before the first job is queued, so the manager already holds the
            // database when the first bytes are delivered.
            manager.setStoredHeadsetDatabase (database);

            for (const auto& brand : database.brands)
                queueLoadJob (manager, assets, AssetKind::asset, databaseTextToString (brand.uid.value), ".dat");

            for (const auto& headset : database.headsets)
            {
                // A headset with uid "h1" gives three jobs, for "h1_left.dat", "h1_right.dat" and
                // "h1_1x.dat", while a brand "b1" gives just "b1.dat".
                const auto uid = databaseTextToString (headset.uid.value);
                queueLoadJob (manager, assets, AssetKind::leftEq, uid, "_left.dat");
                queueLoadJob (manager, assets, AssetKind::rightEq, uid, "_right.dat");
                queueLoadJob (manager, assets, AssetKind::asset, uid, "_1x.dat");
            }

            manager.setResourceVersion ("headphones", databaseTextToString (database.version.value));

            // The stored pictures and responses load whether or not an update may run.
            manager.pool.start();
        }
        else
        {
            // Without the folder no asset can exist, so the version just parsed is withheld and
            // recorded as empty.
            assets.createDirectory();
            manager.headsetDataMissing = true;
            manager.setResourceVersion ("headphones", {});
        }
    }
    else
    {
        manager.setResourceVersion ("headphones", {});
    }

    // Set before startUpdate, which tests it, and set even when no file was found; otherwise a
    // first start with an empty data folder could never update.
    manager.headsetDatabaseRead = true;
    manager.startUpdate (true, false);
}

void readTutorialDatabase (ResourceManager& manager)
{
    const auto dataFolder = AppPaths::getDataFolder();
    const auto stored = readStoredAssetFile (dataFolder.getChildFile ("tutorialresources.dat"));

    if (stored.existsAsFile())
    {
        auto& database = getTutorialDatabase();
        std::vector<std::string> cells;
        parseTutorialDatabaseFile (cells, stored.getFullPathName().toStdString(), database);

        const auto assets = dataFolder.getChildFile ("assets");

        if (assets.isDirectory())
        {
            for (const auto& tutorial : database.tutorials)
                queueLoadJob (manager, assets, AssetKind::tutorialMedia, databaseTextToString (tutorial.id.value),
                              ".dat");

            manager.setResourceVersion ("tutorials", databaseTextToString (database.version.value));
            // Started here too, because the headset reader starts the pool only when its own
            // database file and the folder exist.
            manager.pool.start();
        }
        else
        {
            assets.createDirectory();
            manager.tutorialDataMissing = true;
            manager.setResourceVersion ("tutorials", {});
        }
    }
    else
    {
        manager.setResourceVersion ("tutorials", {});
    }

    manager.tutorialDatabaseRead = true;
    manager.startUpdate (false, true);
}

} // namespace ambiro
