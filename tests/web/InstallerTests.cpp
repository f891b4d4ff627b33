// Installer downloads: only a file signed with the configured key runs, and
// every other case falls back to the download page in the browser.

#include "core/AppPaths.h"
#include "tests/web/WebTestSupport.h"
#include "web/InstallerDownload.h"

#include <sys/stat.h>

namespace ambiro::test
{
namespace
{
// Matches plain files directly inside the folder, not in subfolders. SetUp deletes what it finds,
// so a test that later expects an empty list sees only what its own downloads left behind.
juce::StringArray tempFilesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "temp_*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    return names;
}

class InstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The marker gets a folder of its own, and TearDown deletes that whole folder, so files
        // placed beside the marker go with it.
        marker = makeUniqueTempFolder ("ambiro-installer").getChildFile ("ran");
        // The installer is a tiny shell script that writes its first two arguments into the
        // marker. The marker therefore proves both that the script ran and which arguments it was
        // given.
        installer = "#!/bin/sh\necho \"ran $1 $2\" > '" + marker.getFullPathName() + "'\n";

        // Only the key is changed, on a copy of the current settings, so everything else in them
        // stays in force for the test.
        auto configured = getWebServiceSettings();
        configured.installerPublicKey = keys.publicHex();
        setWebServiceSettings (configured);

        for (const auto& name : tempFilesIn (AppPaths::getDataFolder()))
            AppPaths::getDataFolder().getChildFile (name).deleteFile();
    }

    void TearDown() override { marker.getParentDirectory().deleteRecursively(); }

    // Scripts the two addresses a signed download needs: the body at /installer, and the signature
    // at the same address with ".sig" added. The signature is passed as a whole response so that a
    // case can answer with an error status or with text that is no signature.
    void serve (const juce::String& body, const juce::var& signatureResponse)
    {
        server.setScript (obj (
            { { "rules",
                list ({ obj ({ { "path", "/installer" }, { "responses", list ({ obj ({ { "body", body } }) }) } }),
                        obj ({ { "path", "/installer.sig" }, { "responses", list ({ signatureResponse }) } }) }) } }));
    }

    static juce::var signatureBody (const juce::MemoryBlock& signature)
    {
        return obj ({ { "body", juce::Base64::toBase64 (signature.getData(), signature.getSize()) } });
    }

    // Runs the whole download and launch on a worker and hands back the outcome. The browser
    // callback records the address instead of opening it. The list is cleared first, so it shows
    // what this one call asked to open. The locals can be captured by reference because the
    // outcome is returned after the call has finished.
    InstallerUpdateOutcome update (const juce::String& address)
    {
        browser.clear();
        std::atomic<double> progress { 0.0 };
        std::atomic<bool> cancel { false };
        return runOnWorker (
            [&]
            {
                return downloadAndLaunchInstaller (address, progress, cancel, nullptr,
                                                   [this] (const juce::String& url)
                                                   {
                                                       browser.add (url);
                                                       return true;
                                                   });
            });
    }

    /** The installer writes its marker line once it runs (the file may exist a moment before). */
    bool ran()
    {
        // The newline is the last thing echo writes, so once it is there the line is complete. The
        // result is false if that takes longer than five seconds.
        return pumpMessagesUntil ([this] { return marker.loadFileAsString().endsWithChar ('\n'); }, 5000);
    }

    // The server is declared before the settings because their initialiser takes its base URL, and
    // members are built in order of declaration.
    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    KeyPair keys;
    juce::File marker;
    juce::String installer;
    juce::StringArray browser;
};
} // namespace

TEST_F (InstallerTest, ASignedInstallerRuns)
{
    serve (installer, signatureBody (keys.sign (installer)));

    EXPECT_EQ (update (server.urlFor ("installer")), InstallerUpdateOutcome::launched);
    ASSERT_TRUE (ran());
    EXPECT_EQ (marker.loadFileAsString().trim(), "ran /SILENT /NORESTART");
    EXPECT_TRUE (browser.isEmpty());

    // A raw 64-byte signature works as well.
    marker.deleteFile();
    // The block returned by sign is a temporary that lives until the end of the full expression,
    // so its pointer is still valid while toBase64 reads it.
    serve (installer,
           obj ({ { "body_b64", juce::Base64::toBase64 (keys.sign (installer).getData(), crypto_sign_BYTES) } }));
    EXPECT_EQ (update (server.urlFor ("installer")), InstallerUpdateOutcome::launched);
    // The marker was deleted before this second round, so the line found here cannot be the one
    // the first run wrote.
    EXPECT_TRUE (ran());
}

TEST_F (InstallerTest, AnythingElseOpensTheDownloadPageAndRunsNothing)
{
    const auto port
        = server.getBaseUrl().fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);
    // Still a working script, with one more command than the text that was signed. If it were
    // started, it would write the marker.
    const auto tampered = installer + "echo more\n";
    KeyPair otherKeys;

    struct Case
    {
        juce::String what, body;
        juce::var signature;
        juce::String address;
    };

    // The first four cases use the server's own address and fail on the body or its signature. The
    // last three come with a good signature, so the address alone has to stop them. The localhost
    // case even keeps the right port and differs in the host name only.
    const std::vector<Case> cases {
        { "tampered", tampered, signatureBody (keys.sign (installer)), server.urlFor ("installer") },
        { "wrong signature", installer, signatureBody (otherKeys.sign (installer)), server.urlFor ("installer") },
        { "missing signature", installer, obj ({ { "status", 404 }, { "body", "" } }), server.urlFor ("installer") },
        { "garbage signature", installer, obj ({ { "body", "not a signature" } }), server.urlFor ("installer") },
        { "plain http elsewhere", installer, signatureBody (keys.sign (installer)),
          "http://downloads.example.org/installer" },
        { "https elsewhere", installer, signatureBody (keys.sign (installer)),
          "https://downloads.example.org/installer" },
        { "another host", installer, signatureBody (keys.sign (installer)), "http://localhost:" + port + "/installer" },
    };

    for (const auto& c : cases)
    {
        server.reset();
        serve (c.body, c.signature);
        EXPECT_EQ (update (c.address), InstallerUpdateOutcome::failed) << c.what;
        // The browser gets the address that was asked for, with plain http turned into https for
        // the downloads host. The loopback and localhost addresses contain no such text, so
        // replace leaves them as they are.
        EXPECT_EQ (browser, juce::StringArray (c.address.replace ("http://downloads", "https://downloads"))) << c.what;
        EXPECT_TRUE (tempFilesIn (AppPaths::getDataFolder()).isEmpty()) << c.what;
    }

    // Nothing was started, so nothing can have written the marker.
    EXPECT_FALSE (marker.exists());

    // With no key configured, even a good signature runs nothing.
    auto configured = getWebServiceSettings();
    configured.installerPublicKey = {};
    setWebServiceSettings (configured);
    server.reset();
    serve (installer, signatureBody (keys.sign (installer)));
    EXPECT_EQ (update (server.urlFor ("installer")), InstallerUpdateOutcome::failed);
    // The installer is still requested once, so a missing key stops the launch and not the
    // request. The reset above makes this count belong to this one call.
    EXPECT_EQ (server.getRequestsFor ("/installer").size(), 1);
    EXPECT_FALSE (marker.exists());

    // An address without a scheme gets https in front (and so fails here).
    EXPECT_EQ (update ("127.0.0.1:" + port + "/installer"), InstallerUpdateOutcome::failed);
    EXPECT_EQ (browser, juce::StringArray ("https://127.0.0.1:" + port + "/installer"));
}

TEST_F (InstallerTest, DownloadsIntoAPrivateTempFile)
{
    const auto body = juce::String::repeatedString ("i", 1000);
    // The signature is missing on purpose: downloadInstaller returns a path all the same, so
    // checking the signature is a separate step that its caller has to take.
    serve (body, obj ({ { "status", 404 } }));

    std::atomic<double> progress { 0.0 };
    std::atomic<bool> cancel { false };
    std::vector<int> percents;
    auto address = server.urlFor ("installer");

    const auto path = runOnWorker (
        [&] { return downloadInstaller (address, progress, cancel, ".run", [&] (int p) { percents.push_back (p); }); });

    const juce::File file (path);
    EXPECT_EQ (file.getParentDirectory(), AppPaths::getDataFolder());
    EXPECT_TRUE (file.getFileName().startsWith ("temp_"));
    EXPECT_TRUE (file.getFileName().endsWith (".run"));
    EXPECT_EQ (file.loadFileAsString(), body);
    EXPECT_EQ (progress.load(), 1.0);
    // This must stop the test when the list is empty, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE (percents.empty());
    EXPECT_EQ (percents.back(), 100);
    EXPECT_FALSE (juce::File (path + ".sig").exists());

    struct stat info;
    ASSERT_EQ (::stat (path.toRawUTF8(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. 0600 lets the owner read and
    // write, gives group and others nothing, and leaves the file not executable at this stage.
    EXPECT_EQ (info.st_mode & 0777, 0600);
    // Deleted by hand, since the later checks expect no temp file in the data folder.
    file.deleteFile();

    // No length: the second road fetches it.
    server.reset();
    server.setScript (obj (
        { { "rules",
            list ({ obj ({ { "path", "/installer" },
                           { "responses", list ({ obj ({ { "body", body }, { "length", "none" } }) }) } }) }) } }));
    const auto second = runOnWorker ([&] { return downloadInstaller (address, progress, cancel, ".run", nullptr); });
    EXPECT_EQ (juce::File (second).loadFileAsString(), body);
    // One request for the first attempt, which ends without a known length, and one for the
    // fallback that brings the body.
    EXPECT_EQ (server.getRequestsFor ("/installer").size(), 2);
    juce::File (second).deleteFile();

    // Short twice over: nothing is left behind.
    server.reset();
    // The reply announces 2000 bytes but carries 1000, so neither attempt can complete. The result
    // is an empty path, with the progress back at zero and the partial file gone.
    server.setScript (
        obj ({ { "rules",
                 list ({ obj ({ { "path", "/installer" },
                                { "responses", list ({ obj ({ { "body", body }, { "length", 2000 } }) }) } }) }) } }));
    EXPECT_EQ (runOnWorker ([&] { return downloadInstaller (address, progress, cancel, ".run", nullptr); }), "");
    EXPECT_EQ (progress.load(), 0.0);
    EXPECT_TRUE (tempFilesIn (AppPaths::getDataFolder()).isEmpty());

    // Cancelled on entry: nothing at all.
    cancel = true;
    EXPECT_EQ (runOnWorker ([&] { return downloadInstaller (address, progress, cancel, ".run", nullptr); }), "");
    EXPECT_EQ (progress.load(), 0.0);
    EXPECT_TRUE (tempFilesIn (AppPaths::getDataFolder()).isEmpty());
}

TEST_F (InstallerTest, SignatureChecks)
{
    const auto file = marker.getSiblingFile ("program");
    // The size counts the UTF-8 bytes without the closing zero, so the file holds just the text
    // that is signed below.
    ASSERT_TRUE (file.replaceWithData (installer.toRawUTF8(), installer.getNumBytesAsUTF8()));

    EXPECT_TRUE (verifyInstallerSignature (file, keys.sign (installer), keys.publicHex()));
    EXPECT_FALSE (verifyInstallerSignature (file, keys.sign (installer + "x"), keys.publicHex()));
    EXPECT_FALSE (verifyInstallerSignature (file, keys.sign (installer), ""));
    // Two characters are swapped for two others, so the key keeps its length and is wrong only
    // because "z" is not a hex digit.
    EXPECT_FALSE (verifyInstallerSignature (file, keys.sign (installer), "zz" + keys.publicHex().substring (2)));
    EXPECT_FALSE (verifyInstallerSignature (file, {}, keys.publicHex()));
    EXPECT_FALSE (verifyInstallerSignature (file.getSiblingFile ("missing"), keys.sign (installer), keys.publicHex()));

    EXPECT_FALSE (launchInstaller (file.getSiblingFile ("missing").getFullPathName()));
    EXPECT_FALSE (launchInstaller ("relative/path"));
}

TEST (DownloadTimer, RaisesItsFlagOnThe46thTickAndStops)
{
    DownloadTimer timer;
    timer.restart();

    // The ticks are made by calling the callback directly, so nothing waits for real time. JUCE
    // timers fire through the message loop, which is not run here, so no further tick slips in
    // between.
    for (int tick = 1; tick <= 45; ++tick)
    {
        timer.timerCallback();
        ASSERT_FALSE (timer.timedOut.load()) << tick;
    }

    // The 46th tick raises the flag, puts the count back to zero and stops the timer, all in the
    // same call.
    timer.timerCallback();
    EXPECT_TRUE (timer.timedOut.load());
    EXPECT_EQ (timer.tickCount.load(), 0);
    EXPECT_FALSE (timer.isTimerRunning());

    // A restart clears what an earlier time-out left.
    timer.restart();
    EXPECT_FALSE (timer.timedOut.load());
    EXPECT_TRUE (timer.isTimerRunning());
    // The restart left the timer running, so it is stopped before the object goes out of scope.
    timer.stopTimer();
}

} // namespace ambiro::test
