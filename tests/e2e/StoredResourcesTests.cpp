// The real program as a registered user starts it, with the resources a
// previous run stored: our own headset database of a few headsets, each with
// a picture and headphone-correction files, one of them a +6 dB shelf above
// 4 kHz. The home screen's chooser lists them; a headset chosen with the
// mouse is saved and its correction is heard on the headphones, and again
// after a restart without a click. With the web service offering a newer
// database, one update run stores it and the chooser lists the new headset
// without a restart.

#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/MatFiles.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/HeadsetFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace ambiro::test
{
namespace
{
namespace K = StateKeys;
using Server = LoopbackWebServer;

const juce::File program { AMBIRO_PROGRAM };
constexpr const char* headphonesSink = "phones_res";

// Where the home screen (620 x 617, centred on the 1920 x 1080 screen) has
// the controls the test clicks, in the window's coordinates.
const juce::Point<int> headsetAlertIcon { 544, 200 }; // shown while no headset is chosen
const juce::Point<int> firstHeadsetTile { 400, 185 }; // the chooser's grid, 120 px a tile
const juce::Point<int> secondHeadsetTile { 400, 305 };
const juce::Point<int> secondBrandTile { 100, 210 }; // the chooser's brand column, 40 px a tile

juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return Server::object (properties);
}

/** A linear-phase response, designed at 44100 Hz as correction files are:
    0 dB up to 3 kHz, rising to gainDb at 4 kHz and flat above.
*/
std::vector<double> makeShelfResponse (double gainDb)
{
    constexpr int half = 300, length = 2 * half + 1;
    constexpr double rate = 44100.0;
    const auto gainAt = [gainDb] (double hz)
    {
        const auto position = juce::jlimit (0.0, 1.0, (hz - 3000.0) / 1000.0);
        return std::pow (10.0, gainDb * position / 20.0);
    };

    std::vector<double> response ((size_t) length);

    for (int n = 0; n < length; ++n)
    {
        double sum = gainAt (0.0);

        for (int k = 1; k <= half; ++k)
            sum += 2.0 * gainAt (k * rate / length) * std::cos (juce::MathConstants<double>::twoPi * k * (n - half) / length);

        // A Hann window keeps the ripple of the frequency sampling small.
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (n + 1) / (length + 1));
        response[(size_t) n] = window * sum / length;
    }

    return response;
}

/** A MAT file holding one double vector, as the correction files do. */
juce::MemoryBlock makeMatFile (const std::vector<double>& response)
{
    return writeMatFile ({ { "hpeq", response.size(), 1, response, {} } });
}

struct FixtureHeadset
{
    const char* uid;
    const char* name;
    const char* brand;
    double shelfDb;
    float hue;
};

const FixtureHeadset storedHeadsets[] {
    { "hs-shelf", "Arden Shelf 200", "Arden Acoustics", 6.0, 0.05f },
    { "hs-flat", "Arden Flat 100", "Arden Acoustics", 0.0, 0.35f },
    { "hs-third", "Borealis Three", "Borealis", 0.0, 0.6f },
};

const FixtureHeadset newHeadset { "hs-new", "Borealis New 400", "Borealis", 0.0, 0.8f };

const std::pair<const char*, const char*> brands[] { { "br-arden", "Arden Acoustics" }, { "br-borealis", "Borealis" } };

/** The database file's text; with a server, each row names where its media are. */
juce::String databaseText (const juce::String& version, const std::vector<FixtureHeadset>& headsets,
                           const Server* server)
{
    juce::StringArray lines { "ver,string," + version + ",0", "num_brands,int,2,0",
                              "num_headsets,int," + juce::String ((int) headsets.size()) + ",0" };

    for (size_t b = 0; b < std::size (brands); ++b)
    {
        const auto p = "b" + juce::String ((int) b) + ".";
        lines.add (p + "name,string," + brands[b].second + ",0");
        if (server != nullptr)
            lines.add (p + "image,string," + server->urlFor ("assets/" + juce::String (brands[b].first) + ".svg") + ",0");
        lines.add (p + "uid,string," + brands[b].first + ",0");
    }

    for (size_t h = 0; h < headsets.size(); ++h)
    {
        const auto p = "m" + juce::String ((int) h) + ".";
        const juce::String uid (headsets[h].uid);
        lines.add (p + "name,string," + headsets[h].name + ",0");
        lines.add (p + "brand,string," + headsets[h].brand + ",0");
        lines.add (p + "type,string,Over-ear,0");
        lines.add (p + "detail,string,A headset of the test's own,0");
        if (server != nullptr)
        {
            lines.add (p + "eq_left,string," + server->urlFor ("assets/" + uid + "_left.mat") + ",0");
            lines.add (p + "eq_right,string," + server->urlFor ("assets/" + uid + "_right.mat") + ",0");
            lines.add (p + "image1x,string," + server->urlFor ("assets/" + uid + ".png") + ",0");
        }
        lines.add (p + "uid,string," + uid + ",0");
    }

    return lines.joinIntoString ("\n") + "\n";
}

/** Writes a headset's three media files under the names the program stores them by. */
void writeHeadsetMedia (const juce::File& folder, const FixtureHeadset& headset, const juce::String& left,
                        const juce::String& right, const juce::String& picture)
{
    const auto correction = makeMatFile (makeShelfResponse (headset.shelfDb));
    const auto image = makeHeadsetPicture (headset.hue, 212);
    folder.getChildFile (left).replaceWithData (correction.getData(), correction.getSize());
    folder.getChildFile (right).replaceWithData (correction.getData(), correction.getSize());
    folder.getChildFile (picture).replaceWithData (image.getData(), image.getSize());
}

/** A data folder as a previous run left it: the user, the database, its media. */
void writeStoredResources (const juce::File& dataFolder, const Server& server)
{
    ASSERT_TRUE (writeRegisteredUser (dataFolder,
                                      [&server] (juce::ValueTree& saved, juce::DynamicObject&)
                                      {
                                          saved.setProperty (K::WebServiceURL, server.getBaseUrl(), nullptr);
                                          saved.setProperty (K::AllowInsecureLoopback, true, nullptr);
                                          // A returning player: the tours are behind them.
                                          saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                                          saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);
                                      }));

    ASSERT_TRUE (dataFolder.getChildFile ("resources.dat")
                     .replaceWithText (databaseText ("2026.12.1", { std::begin (storedHeadsets),
                                                                    std::end (storedHeadsets) },
                                                     nullptr)));
    const auto assets = dataFolder.getChildFile ("assets");
    ASSERT_TRUE (assets.createDirectory());

    for (const auto& [uid, name] : brands)
    {
        const auto logo = makeBrandLogo (name, 0.3f);
        ASSERT_TRUE (assets.getChildFile (juce::String (uid) + ".dat").replaceWithData (logo.getData(), logo.getSize()));
    }

    for (const auto& headset : storedHeadsets)
    {
        const juce::String uid (headset.uid);
        writeHeadsetMedia (assets, headset, uid + "_left.dat", uid + "_right.dat", uid + "_1x.dat");
    }
}

/** The program's window id, once it is mapped. */
juce::String findProgramWindow()
{
    juce::String id;
    pumpMessagesUntil (
        [&id]
        {
            id = runCommand ({ "xdotool", "search", "--onlyvisible", "--name", "^Ambiro$" })
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .trim();
            return id.isNotEmpty();
        },
        20000);
    return id;
}

void clickInWindow (const juce::String& window, juce::Point<int> where)
{
    runCommand ({ "xdotool", "mousemove", "--window", window, juce::String (where.x), juce::String (where.y) });
    pumpMessages (150);
    runCommand ({ "xdotool", "click", "1" });
    pumpMessages (400);
}

BandLevels measureHeadphones (const juce::AudioBuffer<float>& noise)
{
    return measureHeadphoneBands (headphonesSink, noise);
}

class StoredResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        ASSERT_GE (loadNullSink (headphonesSink, "Headphones Res", 2), 0);
        pactl ({ "set-default-sink", headphonesSink });
        writeStoredResources (dataFolder, server);
    }

    void TearDown() override { home.deleteRecursively(); }

    /** Starts the program and waits for its home screen and engine. */
    std::unique_ptr<RunningProgram> start()
    {
        auto ambiro = std::make_unique<RunningProgram> (program, home);
        EXPECT_TRUE (pumpMessagesUntil (
            [&]
            {
                const auto name = getDefaultSinkName();
                return name.isNotEmpty() && name != headphonesSink;
            },
            30000))
            << "the virtual device never became the default";
        EXPECT_TRUE (waitForFileText (log(), "[FIRST PAINT]", 20000));
        window = findProgramWindow();
        EXPECT_TRUE (window.isNotEmpty());
        pumpMessages (3000);
        return ambiro;
    }

    static void quit (std::unique_ptr<RunningProgram>& ambiro)
    {
        ambiro->requestQuit();
        EXPECT_EQ (ambiro->waitForExit (30000), 0);
        ambiro.reset();
    }

    juce::File log() const { return dataFolder.getChildFile ("ambiro_log.txt"); }

    StateFileLoadResult loadState() const { return loadStateFile (dataFolder.getChildFile ("ambiro.dat")); }

    Server server;
    const juce::File home { makeUniqueTempFolder ("ambiro-resources") };
    const juce::File dataFolder { dataFolderUnder (home) };
    juce::String window;
};
} // namespace

TEST_F (StoredResources, ChosenHeadsetIsSavedAndItsCorrectionIsHeardBeforeAndAfterARestart)
{
    // No update is due: the service has nothing newer.
    server.serve ("/v1.0/resources", { Server::response (200, obj ({ { "status_code", 200 }, { "return_code", 1 } })) });
    const auto noise = makeSurroundNoise (4.0, true);

    auto ambiro = start();
    const auto reference = measureHeadphones (noise);

    // The chooser lists the stored headsets, with their pictures.
    clickInWindow (window, headsetAlertIcon);
    saveScreenScreenshot ("stored-resources-chooser");
    clickInWindow (window, firstHeadsetTile);
    pumpMessages (1500);
    saveScreenScreenshot ("stored-resources-shelf-chosen");

    const auto chosen = measureHeadphones (noise);
    quit (ambiro);

    std::cout << "4-16 kHz: " << reference.high << " dB without a headset, " << chosen.high
              << " dB with the shelf; 200-2000 Hz: " << reference.low << ", " << chosen.low << std::endl;
    EXPECT_NEAR (chosen.high - reference.high, 6.0, 1.0);
    EXPECT_NEAR (chosen.low - reference.low, 0.0, 1.0);

    // The choice is in the tree (saved as CurrentHeadset) and in the user record.
    const auto saved = loadState();
    ASSERT_EQ (saved.status, StateFileLoadResult::Status::loaded) << saved.problem;
    EXPECT_EQ (saved.tree[K::CurrentHeadset].toString(), "hs-shelf");
    const auto users = saved.tree[K::UserArray];
    ASSERT_TRUE (users.isArray() && users.size() == 1);
    EXPECT_EQ (users[0][K::headphone_eq].toString(), "hs-shelf");

    // After a restart, without a click, the choice and its correction come
    // back from the user's record and the stored files.
    ambiro = start();
    saveScreenScreenshot ("stored-resources-after-restart");
    const auto restarted = measureHeadphones (noise);
    quit (ambiro);

    std::cout << "after the restart, 4-16 kHz: " << restarted.high << " dB" << std::endl;
    EXPECT_NEAR (restarted.high - reference.high, 6.0, 1.0);
    EXPECT_NEAR (restarted.low - reference.low, 0.0, 1.0);
}

TEST_F (StoredResources, NewerDatabaseIsStoredOnceAndListedWithoutARestart)
{
    const auto mediaFolder = home.getChildFile ("served");
    ASSERT_TRUE (mediaFolder.createDirectory());

    std::vector<FixtureHeadset> offered (std::begin (storedHeadsets), std::end (storedHeadsets));
    offered.push_back (newHeadset);

    for (const auto& headset : offered)
    {
        const juce::String uid (headset.uid);
        writeHeadsetMedia (mediaFolder, headset, uid + "_left.mat", uid + "_right.mat", uid + ".png");
    }

    for (const auto& [uid, name] : brands)
    {
        const auto logo = makeBrandLogo (name, 0.3f);
        mediaFolder.getChildFile (juce::String (uid) + ".svg").replaceWithData (logo.getData(), logo.getSize());
    }

    const auto reply = obj (
        { { "status_code", 200 },
          { "return_code", 1 },
          { "resource_info", obj ({ { "headphones", obj ({ { "file_version", "2026.12.2" },
                                                            { "download_url", server.urlFor ("db/resources") } }) } }) } });

    juce::Array<juce::var> rules { obj ({ { "path", "/v1.0/resources" },
                                          { "responses", juce::Array<juce::var> { Server::response (200, reply) } } }),
                                   obj ({ { "path", "/db/resources" },
                                          { "responses", juce::Array<juce::var> { obj (
                                                             { { "body", databaseText ("2026.12.2", offered, &server) } }) } } }) };

    for (const auto& file : juce::RangedDirectoryIterator (mediaFolder, false))
        rules.add (obj ({ { "path", "/assets/" + file.getFile().getFileName() },
                          { "responses", juce::Array<juce::var> { obj ({ { "file", file.getFile().getFullPathName() } }) } } }));

    ASSERT_TRUE (server.setScript (obj ({ { "rules", rules } })));

    auto ambiro = start();

    // One update run: the newer database and the new headset's media are stored.
    const auto stored = dataFolder.getChildFile ("resources.dat");
    const auto assets = dataFolder.getChildFile ("assets");
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            return stored.loadFileAsString().contains ("hs-new") && assets.getChildFile ("hs-new_1x.dat").existsAsFile()
                   && assets.getChildFile ("hs-new_left.dat").existsAsFile()
                   && assets.getChildFile ("hs-new_right.dat").existsAsFile();
        },
        30000));
    pumpMessages (1500);

    EXPECT_EQ (server.getRequestsFor ("/v1.0/resources").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/db/resources").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/assets/hs-new.png").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/assets/hs-shelf.png").size(), 0) << "stored media are not fetched again";

    // The chooser lists the new headset in its brand without a restart.
    clickInWindow (window, headsetAlertIcon);
    clickInWindow (window, secondBrandTile);
    saveScreenScreenshot ("stored-resources-updated-chooser");
    clickInWindow (window, secondHeadsetTile);
    pumpMessages (1000);
    quit (ambiro);

    const auto saved = loadState();
    ASSERT_EQ (saved.status, StateFileLoadResult::Status::loaded) << saved.problem;
    EXPECT_EQ (saved.tree[K::CurrentHeadset].toString(), "hs-new");
    EXPECT_EQ (server.getRequestsFor ("/v1.0/resources").size(), 1) << "one run in the whole session";
}

} // namespace ambiro::test
