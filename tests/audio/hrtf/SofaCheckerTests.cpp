/*
 * Tests the separate process that vets SOFA files before they are loaded, both through
 * HRTFManager::refreshHRTF and by calling SofaChecker::check directly. The manager tests start
 * from a working set and require that a failed switch leaves it in place, with one alert. They
 * also separate two outcomes: a file found bad is moved aside, while a file that could not be
 * checked stays where it is. The checker program is a global setting, so a test that replaces it
 * must put it back.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "audio/hrtf/SofaChecker.h"
#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
using Verdict = SofaChecker::Verdict;

// A read failure is recorded but does not stop the caller, which then gets whatever was read,
// because fatal assertions cannot be used in a function that returns a value.
juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    return data;
}

/** A stand-in checker: a shell script in a private folder. */
juce::File makeScript (const juce::File& folder, const juce::String& name, const juce::String& body)
{
    const auto script = folder.getChildFile (name);
    // The line ending is given explicitly because JUCE writes CR LF by default, and the system
    // would then look for an interpreter whose name ends in a carriage return.
    EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
    EXPECT_TRUE (script.setExecutePermission (true));
    return script;
}

/** Restores the checker the tests use when it goes. */
struct ScopedCheckerProgram
{
    // The setting outlives the test, so without the destructor later tests would run with the
    // replaced program. The destructor sets the tests' usual checker, not whatever was set before,
    // so nesting these does not restore the outer one.
    explicit ScopedCheckerProgram (const juce::File& program) { SofaChecker::setProgram (program); }
    ~ScopedCheckerProgram() { SofaChecker::setProgram (getSofaChecker()); }
};

class BrokenSofaFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ValueTree handles share their data, so the tests can read the manager's stored selection
        // through this member.
        manager.setState (tree);
        // Counts alerts instead of showing them, so the tests can require exactly one per failure.
        manager.setAlertHandler ([this] (const juce::String&, const juce::String&) { ++alerts; });
        dataFolder = AppPaths::getDataFolder();
        // An HRTF's id is its file name in the data folder, without an extension.
        ASSERT_TRUE (getSofaFixture ("full.sofa").copyFileTo (dataFolder.getChildFile ("good")));
        manager.refreshHRTF ("good", "img");
        ASSERT_NE (manager.getCurrentSet(), nullptr);
    }

    void TearDown() override
    {
        // Clears installed files and those moved aside alike, so no test finds another's
        // leftovers.
        for (const auto& file : dataFolder.findChildFiles (juce::File::findFiles, false))
            file.deleteFile();
    }

    /** Installs the bytes as a downloaded HRTF, selects it and checks that it was refused and moved aside. */
    void expectRefused (const juce::MemoryBlock& bytes, const juce::String& what)
    {
        // A new id each time, so a file moved aside by an earlier case cannot satisfy the checks
        // of this one.
        const auto id = "broken-" + juce::String (++installed);
        ASSERT_TRUE (dataFolder.getChildFile (id).replaceWithData (bytes.getData(), bytes.getSize())) << what;
        const auto set = manager.getCurrentSet();
        const auto alertsBefore = alerts;

        manager.refreshHRTF (id, "img-" + id);

        // Compares pointers: the very same set must remain current, not an equal one loaded again.
        EXPECT_EQ (manager.getCurrentSet(), set) << what;
        EXPECT_EQ (manager.getCurrentHrtfId(), "good") << what;
        EXPECT_EQ (tree[StateKeys::CurrentHRTF].toString(), "good") << what;
        EXPECT_EQ (alerts, alertsBefore + 1) << what;
        EXPECT_FALSE (dataFolder.getChildFile (id).exists()) << what;
        // The file is kept under the new name with its content unchanged.
        EXPECT_EQ (readBytes (dataFolder.getChildFile (id + ".bad")), bytes) << what;
    }

    juce::ValueTree tree = makeHrtfState (2, 0);
    HRTFManager manager;
    juce::File dataFolder;
    int alerts = 0, installed = 0;
};

TEST_F (BrokenSofaFiles, TruncatedAndCorruptedFilesAreRefusedAndMovedAside)
{
    // libmysofa ends the process on most of these (a smashed stack, a bad
    // read): the checker process takes that, and this one carries on.
    const auto original = readBytes (getMitSofaFile());
    const auto size = original.getSize();
    // Makes sure that the longest fixed length below, 1048576 bytes, still cuts something off.
    ASSERT_GT (size, (size_t) 1 << 20);

    for (const size_t length : { (size_t) 1024,   (size_t) 2048,   (size_t) 4096,   (size_t) 8192,    (size_t) 12000,
                                 (size_t) 16384,  (size_t) 24000,  (size_t) 32768,  (size_t) 49152,   (size_t) 65536,
                                 (size_t) 98304,  (size_t) 131072, (size_t) 150000, (size_t) 196608,  (size_t) 262144,
                                 (size_t) 393216, (size_t) 524288, (size_t) 786432, (size_t) 1048576, size - 1 })
    {
        expectRefused (juce::MemoryBlock (original.getData(), length), "truncated to " + juce::String ((int) length));
    }

    // Inverted bytes in the signature, in object headers and in the responses (no longer finite).
    for (const size_t offset : { (size_t) 0, (size_t) 100, (size_t) 3000, (size_t) 8000, (size_t) 1100000 })
    {
        // Works on a fresh copy each time, so every case has exactly one inverted byte.
        auto flipped = original;
        static_cast<juce::uint8*> (flipped.getData())[offset] ^= 0xff;
        expectRefused (flipped, "inverted byte " + juce::String ((int) offset));
    }
}

TEST_F (BrokenSofaFiles, WithoutACheckerNothingIsLoadedAndTheFileStays)
{
    // The file itself is usable, so a refusal can only come from the missing checker.
    ASSERT_TRUE (getSofaFixture ("plain.sofa").copyFileTo (dataFolder.getChildFile ("plain")));
    const ScopedCheckerProgram missing (dataFolder.getChildFile ("no-checker-here"));
    const auto set = manager.getCurrentSet();

    manager.refreshHRTF ("plain", {});

    EXPECT_EQ (manager.getCurrentSet(), set);
    // The user is still told. The count starts at zero because loading the good set during set-up
    // raises no alert.
    EXPECT_EQ (alerts, 1);
    // A missing checker says nothing about the file, so it must not be moved aside as a bad one
    // would be.
    EXPECT_TRUE (dataFolder.getChildFile ("plain").existsAsFile());
    EXPECT_FALSE (dataFolder.getChildFile ("plain.bad").exists());
}

TEST (SofaChecker, Verdicts)
{
    const auto folder = makeUniqueTempFolder ("sofa-checker");
    const auto plain = readBytes (getSofaFixture ("plain.sofa"));
    SofaChecker::Limits quick;
    // Short enough that the script sleeping for 30 seconds is given up on quickly.
    quick.wallSeconds = 2;

    struct Case
    {
        const char* name;
        juce::File program;
        juce::MemoryBlock data;
        Verdict verdict;
        const char* detail;
    };

    // A checker killed by a signal counts against the file, while a timeout, an unexpected exit
    // status or a missing program only means that no verdict was reached. In the scripts, $$ is
    // the shell's own process id, so it ends by the signal itself, and exec replaces the shell
    // with sleep, so no child is left behind when the process is stopped.
    const Case cases[] = {
        { "usable file", getSofaChecker(), plain, Verdict::usable, "usable" },
        { "refused file", getSofaChecker(), readBytes (getSofaFixture ("three_receivers.sofa")), Verdict::malformed,
          "3 receivers" },
        { "empty data", getSofaChecker(), {}, Verdict::malformed, "empty" },
        { "crashing checker", makeScript (folder, "crash", "kill -SEGV $$"), plain, Verdict::malformed, "SIGSEGV" },
        { "hung checker", makeScript (folder, "hang", "exec /bin/sleep 30"), plain, Verdict::unavailable,
          "did not finish" },
        { "confused checker", makeScript (folder, "confused", "echo what; exit 7"), plain, Verdict::unavailable,
          "status 7" },
        { "missing checker", folder.getChildFile ("missing"), plain, Verdict::unavailable, "missing" },
    };

    for (const auto& c : cases)
    {
        const auto result = SofaChecker::check (c.program, c.data, quick);
        EXPECT_EQ (result.verdict, c.verdict) << c.name << ": " << result.detail;
        // The detail must name the cause, which tells apart cases that share a verdict.
        EXPECT_TRUE (result.detail.contains (c.detail)) << c.name << ": " << result.detail;
    }

    folder.deleteRecursively();
}

TEST (SofaChecker, MemoryLimitHolds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // These sanitizers reserve very large address ranges for their own bookkeeping, which such a
    // limit would not leave room for.
    GTEST_SKIP() << "sanitizer builds of the checker run without an address-space limit";
#endif

    // Far less memory than the file needs: refused, as a file that asks for
    // too much would be.
    SofaChecker::Limits tight;
    tight.memoryMegabytes = 1;
    const auto result = SofaChecker::check (getSofaChecker(), readBytes (getMitSofaFile()), tight);
    EXPECT_EQ (result.verdict, Verdict::malformed) << result.detail;

    // The same file passes with limits derived from its size, which shows that the refusal above
    // came from the memory limit and not from the content.
    const auto generous = SofaChecker::Limits::forDataSize (readBytes (getMitSofaFile()).getSize());
    EXPECT_EQ (SofaChecker::check (getSofaChecker(), readBytes (getMitSofaFile()), generous).verdict, Verdict::usable);
}
} // namespace
} // namespace ambiro::test
