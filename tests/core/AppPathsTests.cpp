/*
 * Checks against the real file system where the application's files live, how they are written and
 * which names are accepted. AMBIRO_HOME must name an existing directory before the run, because
 * the folder test expects the data folder below it. The tests that write share that data folder,
 * so each uses a file name of its own.
 */
#include "core/AppPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ambiro
{
namespace
{
// Masking with 0777 drops the file type bits, so a regular file's 0100600 becomes 0600. The
// structure starts zeroed: when stat fails, the result is 0 and matches none of the expected
// modes.
int getMode (const juce::File& f)
{
    struct stat info
    {
    };
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}
} // namespace

TEST (AppPaths, FoldersLiveBelowAmbiroHomeAndArePrivate)
{
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("AMBIRO_HOME", {}));
    ASSERT_TRUE (home.isDirectory());

    const auto data = AppPaths::getDataFolder();
    EXPECT_TRUE (data.isAChildOf (home));
    EXPECT_EQ (data.getFileName(), "Ambiro for Parvane");
    EXPECT_EQ (getMode (data), 0700);
    EXPECT_EQ (AppPaths::getStateFile().getFileName(), "ambiro.dat");
    EXPECT_EQ (AppPaths::getLogFile().getFileName(), "ambiro_log.txt");
}

TEST (AppPaths, AtomicWriteReplacesWholeFileWithPrivateMode)
{
    const auto target = AppPaths::getDataFolder().getChildFile ("atomic.txt");
    // The old text is longer than the new one, so writing over it in place without cutting it
    // would leave "new contents".
    ASSERT_TRUE (target.replaceWithText ("old contents"));

    const juce::String text ("new");
    ASSERT_TRUE (AppPaths::writeFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8()));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (getMode (target), 0600);

    // No temporary file is left behind.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".atomic*"), 0);
}

TEST (AppPaths, AtomicWriteIntoMissingParentOfFileFails)
{
    // A plain file stands where the parent folder would have to be, so no folder can be created
    // there.
    const auto blocker = AppPaths::getDataFolder().getChildFile ("plainfile");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (AppPaths::writeFileAtomically (blocker.getChildFile ("child.txt"), "a", 1));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

TEST (AppPaths, PlainFileNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        { "hrtf_0001.sofa", true },
        { "A-b.c_9", true },
        { "", false },
        { ".hidden", false },
        { "../etc/passwd", false },
        { "a/b", false },
        { "/abs", false },
        { "sp ace", false },
        { "ü", false },
        { "..", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AppPaths::isPlainFileName (juce::String::fromUTF8 (c.name)), c.plain) << c.name;

    // 128 characters is the longest accepted name; one more is refused.
    EXPECT_TRUE (AppPaths::isPlainFileName (juce::String::repeatedString ("a", 128)));
    EXPECT_FALSE (AppPaths::isPlainFileName (juce::String::repeatedString ("a", 129)));
}

} // namespace ambiro
