// Downloads into memory and the SOFA download: attempts, completeness, files.

#include "core/AppPaths.h"
#include "core/Localisation.h"
#include "tests/web/WebTestSupport.h"
#include "web/HrtfDownload.h"
#include "web/HttpTransport.h"

namespace ambiro::test
{
namespace
{
juce::String bytesOfLength (int n)
{
    return juce::String::repeatedString ("s", n);
}

/** Counts the pauses between attempts instead of sleeping through them. */
struct CountingSleeper
{
    // Records each pause and returns true straight away, which lets the next attempt go ahead. The
    // callback holds a pointer to this object, so the destructor has to unset it before the
    // members are gone.
    CountingSleeper()
    {
        setDownloadAttemptSleeper (
            [this] (int ms, const std::atomic<bool>*)
            {
                const std::scoped_lock lock (mutex);
                pauses.push_back (ms);
                return true;
            });
    }

    ~CountingSleeper() { setDownloadAttemptSleeper (nullptr); }

    // Returns a copy made under the lock, because the pauses are recorded on the worker's thread.
    std::vector<int> get()
    {
        const std::scoped_lock lock (mutex);
        return pauses;
    }

    std::mutex mutex;
    std::vector<int> pauses;
};

class HrtfDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also sets record, a raw pointer to the user data reached through the tree. The tests
        // edit the catalogue through it, so the tree has to be kept as long as it is used.
        state = makeStateWithUser (record);
        installLocalisationTable (UILanguages::english);
        dataFolder = AppPaths::getDataFolder();
    }

    void TearDown() override
    {
        for (const auto& name : created)
            dataFolder.getChildFile (name).deleteFile();
    }

    // Replaces the whole personal or generic list, so a second call does not add to the first.
    void catalogue (juce::Array<juce::var> entries, bool generic = false)
    {
        record->setProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs, entries);
    }

    juce::var entry (const juce::String& hrtfId, const juce::String& imageId, const juce::String& path)
    {
        // Each id is noted as a file name for TearDown to delete from the data folder. Tests with
        // unsafe or empty ids therefore build their entries directly, so that no such name is ever
        // deleted.
        created.add (hrtfId);
        return obj ({ { "name", "n" },
                      { "img_id", imageId },
                      { "hrtf_id", hrtfId },
                      { "ambiro_id", "a-" + hrtfId },
                      { "hrtf_url", path.isEmpty() ? juce::String() : server.urlFor (path) } });
    }

    // Messages are collected under the lock as the download reports them. The tests read them
    // without it, but only after runOnWorker has returned.
    ApiResultCode download (PullReason reason, std::atomic<double>* progress = nullptr)
    {
        return runOnWorker (
            [&]
            {
                return downloadHrtfFile (reason, state, progress,
                                         [this] (const juce::String& t)
                                         {
                                             const std::scoped_lock lock (textLock);
                                             texts.add (t);
                                         });
            });
    }

    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    juce::DynamicObject* record = nullptr;
    juce::ValueTree state;
    juce::File dataFolder;
    juce::StringArray created;
    std::mutex textLock;
    juce::StringArray texts;
};
} // namespace

TEST (DownloadHelpers, ProgressNeverDividesByZero)
{
    EXPECT_EQ (computeDownloadProgress (0, 0), 0.0);
    EXPECT_EQ (computeDownloadProgress (0, -1), 0.0);
    EXPECT_EQ (computeDownloadProgress (-1, -1), 0.0);
    // The arguments are the total and what is still to come: (1000 - 250) / 1000 is 0.75. A total
    // that is zero or unknown gives 0.0 before any division.
    EXPECT_DOUBLE_EQ (computeDownloadProgress (1000, 250), 0.75);
    EXPECT_DOUBLE_EQ (computeDownloadProgress (1000, 0), 1.0);
}

TEST (DownloadHelpers, PlainAddressesBecomeHttps)
{
    EXPECT_EQ (upgradeToHttps ("http://files.example.org/a", false, false), "https://files.example.org/a");
    EXPECT_EQ (upgradeToHttps ("HTTP://files.example.org/a", false, false), "HTTP://files.example.org/a");
    EXPECT_EQ (upgradeToHttps ("HTTP://files.example.org/a", true, false), "https://files.example.org/a");
    EXPECT_EQ (upgradeToHttps ("hTtP://files.example.org/a", true, true), "https://files.example.org/a");
    EXPECT_EQ (upgradeToHttps ("https://files.example.org/a", true, false), "https://files.example.org/a");

    // Plain loopback stays plain only where it is allowed.
    EXPECT_EQ (upgradeToHttps ("http://127.0.0.1:8/a", true, true), "http://127.0.0.1:8/a");
    EXPECT_EQ (upgradeToHttps ("http://127.0.0.1:8/a", true, false), "https://127.0.0.1:8/a");

    // A capitalised plain address that is left as it is still never goes out as http.
    EXPECT_FALSE (isAllowedWebAddress ("HTTP://files.example.org/a", true));
}

TEST_F (HrtfDownloadTest, AttemptScheduleWaitsOnlyAfterNoReply)
{
    const auto body = bytesOfLength (1000);

    {
        CountingSleeper sleeper;
        // Attempts one and two meet closed connections and are each followed by a pause of 1000
        // ms; the third is answered. Hence two pauses and not three.
        server.setScript (obj (
            { { "close_next_accepts", 2 },
              { "rules",
                list ({ obj ({ { "path", "/f" }, { "responses", list ({ obj ({ { "body", body } }) }) } }) }) } }));
        std::atomic<double> progress { 0.0 };
        // A download cannot produce -5, so the expected 1000 and 0 must have been written by it.
        std::atomic<juce::int64> total { -5 }, remaining { -5 };
        const auto result = runOnWorker (
            [&] { return downloadToMemoryWithProgress (server.urlFor ("f"), &progress, &total, &remaining, nullptr); });

        EXPECT_EQ (sleeper.get(), (std::vector<int> { 1000, 1000 }));
        EXPECT_EQ (result.size, 1000);
        EXPECT_EQ (result.announcedLength, 1000);
        EXPECT_EQ (progress.load(), 1.0);
        EXPECT_EQ (total.load(), 1000);
        EXPECT_EQ (remaining.load(), 0);
    }

    {
        // No length: five opens without a pause, and the last one is read.
        CountingSleeper sleeper;
        // Clears the requests of the block before, so the count of five belongs to this block
        // alone.
        server.reset();
        server.serve ("/f", { obj ({ { "body", body }, { "length", "none" } }) });
        std::atomic<double> progress { 0.0 };
        const auto result = runOnWorker ([&] { return downloadToMemory (server.urlFor ("f"), &progress); });

        // A pause follows only an attempt without any reply. These opens were all answered and
        // merely lacked a length, so they are repeated at once.
        EXPECT_TRUE (sleeper.get().empty());
        EXPECT_EQ (server.getRequestsFor ("/f").size(), 5);
        EXPECT_EQ (result.size, 1000);
        EXPECT_EQ (result.announcedLength, -1);
    }

    {
        // No reply at all: five attempts, four pauses, nothing read.
        CountingSleeper sleeper;
        server.reset();
        server.serve ("/f", { obj ({ { "close", true } }) });
        std::atomic<double> progress { 0.5 };
        const auto result = runOnWorker ([&] { return downloadToMemory (server.urlFor ("f"), &progress); });

        EXPECT_EQ (sleeper.get().size(), 4u);
        EXPECT_EQ (result.size, 0);
        EXPECT_EQ (result.announcedLength, -1);
        // It started at 0.5 and nothing was read, so a failed download leaves the caller's
        // progress where it was.
        EXPECT_EQ (progress.load(), 0.5);
    }
}

TEST_F (HrtfDownloadTest, AnnouncedZeroGivesProgressZeroNotNaN)
{
    server.serve ("/f", { obj ({ { "body", "abc" }, { "length", 0 } }) });
    std::atomic<double> progress { -1.0 };
    std::vector<double> seen;
    std::vector<juce::int64> announcedSeen;
    HttpRequest request;
    request.url = server.urlFor ("f");
    // Builds the arguments as a download would, from what was received and what was announced.
    // With 0 of 0 that is computeDownloadProgress (0, 0), which would be 0 / 0, not a number,
    // without its guard.
    request.progress = [&] (juce::int64 received, juce::int64 announced)
    {
        announcedSeen.push_back (announced);
        seen.push_back (computeDownloadProgress (announced, announced - received));
    };

    runOnWorker ([&] { return performHttpRequest (request); });

    // The reply's end is always reported, so the check below has something to check.
    ASSERT_FALSE (seen.empty()) << "no progress arrived";
    for (const auto announced : announcedSeen)
        EXPECT_EQ (announced, 0);
    for (const auto value : seen)
        EXPECT_EQ (value, 0.0);
}

TEST_F (HrtfDownloadTest, AShortDownloadIsRepeatedOnceAndNeverSaved)
{
    catalogue ({ entry ("short-file", "i1", "sofa") });
    server.serve ("/sofa", { obj ({ { "body", bytesOfLength (999) }, { "length", 1000 } }) });

    // One byte short of the announced 1000 counts as a failure. Two requests show a single repeat,
    // and the one text shows that the user hears about it once, not once per try.
    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed);
    EXPECT_EQ (server.getRequestsFor ("/sofa").size(), 2);
    EXPECT_EQ (texts, juce::StringArray (localise ("FTUI_ERROR_CANT_DOWNLOAD_SOFA")));
    EXPECT_FALSE (dataFolder.getChildFile ("short-file").exists());

    // The second try decides.
    server.reset();
    // The responses are used in order. The second states no length of its own, so its real 1000
    // bytes are announced and the file is complete.
    server.serve ("/sofa", { obj ({ { "body", bytesOfLength (999) }, { "length", 1000 } }),
                             obj ({ { "body", bytesOfLength (1000) } }) });
    std::atomic<double> progress { 0.0 };
    EXPECT_EQ (download (PullReason::RefetchPersonal, &progress), ApiResultCode::Success);
    EXPECT_EQ (dataFolder.getChildFile ("short-file").getSize(), 1000);
    EXPECT_EQ (progress.load(), 1.0);
}

TEST_F (HrtfDownloadTest, AnErrorPageIsNeverSavedAsTheFile)
{
    catalogue ({ entry ("error-page", "i1", "sofa") });
    // The page arrives complete, so comparing sizes would accept it. The status has to be what
    // rejects it.
    server.serve ("/sofa", { obj ({ { "status", 404 }, { "body", "Not Found" } }) });

    {
        CountingSleeper sleeper;
        EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed);
    }

    EXPECT_FALSE (dataFolder.getChildFile ("error-page").exists());
}

TEST_F (HrtfDownloadTest, AnExistingFileIsKeptWithoutAnyRequest)
{
    // Neither "old" nor a served rule exists. Success without a request therefore shows that the
    // last entry, whose file is present, is the one picked.
    catalogue ({ entry ("old", "i0", "old"), entry ("present", "i1", "sofa") });
    ASSERT_TRUE (dataFolder.getChildFile ("present").replaceWithText ("good data"));

    EXPECT_EQ (download (PullReason::FirstTimeSetup), ApiResultCode::Success);
    EXPECT_TRUE (server.getRequests().isEmpty());
    EXPECT_EQ (dataFolder.getChildFile ("present").loadFileAsString(), "good data");
}

TEST_F (HrtfDownloadTest, TheAlternativePathIsTheOnlyTarget)
{
    const auto folder = makeUniqueTempFolder ("ambiro-alt");
    // The "sub" folder does not exist yet, so saving has to create it first.
    const auto alt = folder.getChildFile ("sub/alt.sofa");
    state.setProperty (StateKeys::TEMP_HRTFAltSavePath, alt.getFullPathName(), nullptr);
    catalogue ({ entry ("alt-id", "i1", "sofa") });
    server.serve ("/sofa", { obj ({ { "body", bytesOfLength (64) } }) });

    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::Success);
    EXPECT_EQ (alt.getSize(), 64);
    EXPECT_FALSE (dataFolder.getChildFile ("alt-id").exists());

    // Already there: no request.
    server.reset();
    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::Success);
    EXPECT_TRUE (server.getRequests().isEmpty());

    // A folder in the way cannot be written.
    alt.deleteFile();
    alt.createDirectory();
    server.serve ("/sofa", { obj ({ { "body", bytesOfLength (64) } }) });
    // A folder at the target does not count as a file already there, or this would be a success
    // without a request. The bytes arrive and the writing fails, which has its own result code and
    // text, apart from a failed download.
    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::SaveFailed);
    EXPECT_TRUE (texts.contains (localise ("FTUI_ERROR_CANT_SAVE_SOFA")));
    EXPECT_TRUE (alt.isDirectory());
    folder.deleteRecursively();
}

TEST_F (HrtfDownloadTest, RecoveryPicksTheFirstEntryMatchingEitherId)
{
    catalogue ({ entry ("h1", "i1", "one"), entry ("h2", "i2", "two") });
    server.setScript (obj (
        { { "rules",
            list ({ obj ({ { "path", "/one" }, { "responses", list ({ obj ({ { "body", "1111" } }) }) } }),
                    obj ({ { "path", "/two" }, { "responses", list ({ obj ({ { "body", "2222" } }) }) } }) }) } }));

    struct Case
    {
        const char *hrtfId, *imageId, *fetched;
    };

    // "H2" finds the second entry despite its capital letter, and "I1" finds the first by its
    // image. In the last case the ids match different entries and the first in the list wins: the
    // file id has no priority over the image id.
    for (const auto& c : { Case { "H2", "x", "/two" }, Case { "h9", "I1", "/one" }, Case { "H2", "i1", "/one" } })
    {
        state.setProperty (StateKeys::TEMP_RecoverHrtfId, c.hrtfId, nullptr);
        state.setProperty (StateKeys::TEMP_RecoverHrtfImageId, c.imageId, nullptr);
        // A file left by the previous case would be kept without a request, and the check for
        // exactly one request would fail.
        dataFolder.getChildFile ("h1").deleteFile();
        dataFolder.getChildFile ("h2").deleteFile();
        server.reset();
        server.setScript (obj (
            { { "rules",
                list ({ obj ({ { "path", "/one" }, { "responses", list ({ obj ({ { "body", "1111" } }) }) } }),
                        obj ({ { "path", "/two" }, { "responses", list ({ obj ({ { "body", "2222" } }) }) } }) }) } }));

        EXPECT_EQ (download (PullReason::RecoverPersonal), ApiResultCode::Success);
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 1);
        EXPECT_EQ (requests[0]["path"].toString(), c.fetched);
    }

    // No match, and empty recovery ids never match an entry without an id.
    catalogue ({ obj ({ { "img_id", "i3" }, { "hrtf_url", server.urlFor ("one") } }), entry ("h2", "i2", "two") });
    state.setProperty (StateKeys::TEMP_RecoverHrtfId, "", nullptr);
    state.setProperty (StateKeys::TEMP_RecoverHrtfImageId, "nothing", nullptr);
    texts.clear();
    EXPECT_EQ (download (PullReason::RecoverPersonal), ApiResultCode::DownloadFailed);
    // Finding no entry fails quietly: only the result code tells the caller, and no text is shown.
    EXPECT_TRUE (texts.isEmpty());
}

TEST_F (HrtfDownloadTest, MissingEntriesAndUnsafeIdsFailWithoutWriting)
{
    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed); // no list
    catalogue ({ entry ("no-url", "i1", {}) });
    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed);
    EXPECT_EQ (download (PullReason::RefetchGeneric), ApiResultCode::DownloadFailed); // no generic list
    EXPECT_TRUE (texts.isEmpty());

    // Next to the data folder, exactly where "../escaped.sofa" leads from inside it. The absolute
    // id names the same place.
    const auto outside = dataFolder.getSiblingFile ("escaped.sofa");
    server.serve ("/sofa", { obj ({ { "body", bytesOfLength (10) } }) });

    for (const auto& id : { juce::String ("../escaped.sofa"), outside.getFullPathName(), juce::String (".hidden"),
                            juce::String ("a/b"), juce::String() })
    {
        catalogue ({ obj ({ { "hrtf_id", id }, { "hrtf_url", server.urlFor ("sofa") } }) });
        EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed) << id;
    }

    EXPECT_FALSE (outside.exists());
    // The server would have answered, so an empty list shows that each id was refused before its
    // download began.
    EXPECT_TRUE (server.getRequests().isEmpty());

    // Generic reasons read the generic list.
    catalogue ({ entry ("generic-file", "", "sofa") }, true);
    EXPECT_EQ (download (PullReason::RefetchGeneric), ApiResultCode::Success);
    EXPECT_EQ (dataFolder.getChildFile ("generic-file").getSize(), 10);
}

TEST_F (HrtfDownloadTest, OversizedFilesAreRefusedBeforeTheyArrive)
{
    catalogue ({ entry ("huge", "i1", "sofa") });
    // The cast comes first so that the product, 107374182400, is computed in 64 bits; it would
    // overflow an int.
    server.serve ("/sofa", { obj ({ { "body", "tiny" }, { "length", (juce::int64) 100 * 1024 * 1024 * 1024 } }) });

    EXPECT_EQ (download (PullReason::RefetchPersonal), ApiResultCode::DownloadFailed);
    EXPECT_FALSE (dataFolder.getChildFile ("huge").exists());
}

TEST_F (HrtfDownloadTest, CancellingEndsTheTransferWithWhatArrived)
{
    // 100 bytes at one every 0.2 seconds take about 20 seconds, so the cancel after 700 ms falls
    // early in the transfer.
    server.serve ("/slow", { obj ({ { "body", bytesOfLength (100) },
                                    { "drip", obj ({ { "bytes", 1 }, { "interval", 0.2 } }) } }) });
    std::atomic<bool> cancel { false };
    std::atomic<double> progress { 0.0 };
    std::atomic<juce::int64> total { 0 }, remaining { 0 };

    std::thread canceller (
        [&]
        {
            juce::Thread::sleep (700);
            cancel = true;
        });

    const auto result = runOnWorker (
        [&] { return downloadToMemoryWithProgress (server.urlFor ("slow"), &progress, &total, &remaining, &cancel); });
    canceller.join();

    EXPECT_LT (result.size, 100);
    // The announced length is known from the headers, so it and the total stay correct when the
    // body is cut off. The part still to come remains above zero.
    EXPECT_EQ (result.announcedLength, 100);
    EXPECT_EQ (total.load(), 100);
    EXPECT_GT (remaining.load(), 0);
}

TEST_F (HrtfDownloadTest, HeadphoneEqOfTheCurrentUser)
{
    EXPECT_EQ (getUserHeadphoneEq (state), "");
    record->setProperty (StateKeys::headphone_eq, "Studio 7");
    EXPECT_EQ (getUserHeadphoneEq (state), "Studio 7");
    // A tree without any user gives the same empty text as a user without the setting.
    EXPECT_EQ (getUserHeadphoneEq (juce::ValueTree (StateKeys::root)), "");
}

} // namespace ambiro::test
