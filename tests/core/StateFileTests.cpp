/*
 * Checks that the state survives a save and a load, and that neither a failed write nor a damaged
 * file costs the user data. Most tests write a tree with saveStateFile, or place raw bytes on
 * disk, and then look at the status, tree, problem text and kept copy that loadStateFile returns.
 * Saving works only on a tree marked as grown, which is why makeGrownTree is the usual starting
 * point. serialise goes round that gate and the filtering of keys, so it can produce files that
 * saveStateFile would not write.
 */
#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/StartValues.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/core/FreshFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace ambiro
{
namespace
{
using test::makeFreshFolder;

// Gives each record its own user_id and curr_hrtf, so a test can tell whether order and content
// survived. The count also sets the size of the saved text, which
// ASaveCutShortKeepsTheOldFileAndReportsFailure relies on.
juce::var makeUsers (int count)
{
    juce::Array<juce::var> users;

    for (int i = 0; i < count; ++i)
    {
        auto* record = new juce::DynamicObject();
        record->setProperty (StateKeys::user_id, "user" + juce::String (i) + "@example.com");
        record->setProperty (StateKeys::curr_hrtf, i);
        users.add (juce::var (record));
    }

    return users;
}

// Sets the one key that saveStateFile demands before it writes. Without it a save returns false
// and leaves no file.
juce::ValueTree makeGrownTree()
{
    juce::ValueTree tree { StateKeys::root };
    tree.setProperty (StateKeys::TEMP_TreeIsGrown, true, nullptr);
    return tree;
}

// Writes the tree exactly as it stands in the framework's own format. Nothing is dropped or
// converted, so a JSON_UserArray with broken content reaches the file unchanged.
juce::MemoryBlock serialise (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

// The framework compares two empty blocks through memcmp with null pointers.
std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    // An empty block gives an empty range and so an empty vector, which compares without touching
    // memory.
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return { data, data + block.getSize() };
}

} // namespace

TEST (StateFile, RoundTripKeepsUsersAndDropsRunTimeKeys)
{
    const auto file = makeFreshFolder ("roundtrip").getChildFile ("ambiro.dat");
    auto tree = makeGrownTree();
    tree.setProperty (StateKeys::UserArray, makeUsers (2), nullptr);
    tree.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
    tree.setProperty (StateKeys::PreGainBoost, 5, nullptr);
    tree.setProperty (StateKeys::UseAmbiroHRTF, true, nullptr);
    // Run-time keys are recognised by their upper-case TEMP_ prefix. This lower-case name must not
    // match it and has to be saved.
    tree.setProperty ("temp_lowerCase", 7, nullptr);
    tree.setProperty (StateKeys::VisualizerSensitivity, 0.725, nullptr);
    tree.setProperty (StateKeys::ViewState, 1, nullptr);

    ASSERT_TRUE (saveStateFile (tree, file));

    // What is on disk: the users as JSON text, no run-time or dropped key.
    juce::MemoryBlock raw;
    // Reads the file with the framework alone, because loadStateFile turns the JSON text back into
    // UserArray and would hide what was really stored.
    ASSERT_TRUE (file.loadFileAsData (raw));
    const auto onDisk = juce::ValueTree::readFromData (raw.getData(), raw.getSize());
    EXPECT_TRUE (onDisk.hasProperty (StateKeys::JSON_UserArray));
    EXPECT_FALSE (onDisk.hasProperty (StateKeys::UserArray));
    EXPECT_FALSE (onDisk.hasProperty (StateKeys::TEMP_VACHasAudio));
    EXPECT_FALSE (onDisk.hasProperty (StateKeys::TEMP_TreeIsGrown));
    // These two keys have no TEMP_ prefix, so they are left out of the file by name.
    EXPECT_FALSE (onDisk.hasProperty (StateKeys::PreGainBoost));
    EXPECT_FALSE (onDisk.hasProperty (StateKeys::UseAmbiroHRTF));
    EXPECT_TRUE (onDisk.hasProperty ("temp_lowerCase"));
    EXPECT_TRUE (onDisk[StateKeys::JSON_UserArray].toString().containsChar ('\n')); // the multi-line form

    const auto load = loadStateFile (file);
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    const auto& loaded = load.tree;
    EXPECT_FALSE (loaded.hasProperty (StateKeys::JSON_UserArray));
    ASSERT_TRUE (loaded[StateKeys::UserArray].isArray());
    ASSERT_EQ (loaded[StateKeys::UserArray].size(), 2);
    EXPECT_EQ (loaded[StateKeys::UserArray][1].getProperty (StateKeys::user_id, {}).toString(), "user1@example.com");
    // An exact comparison is right here, as the double is stored in binary and not as rounded
    // text.
    EXPECT_EQ ((double) loaded[StateKeys::VisualizerSensitivity], 0.725);
    EXPECT_EQ ((int) loaded[StateKeys::ViewState], 1);
}

TEST (StateFile, TreeWithoutUsersHasNoUserText)
{
    const auto file = makeFreshFolder ("nousers").getChildFile ("ambiro.dat");
    ASSERT_TRUE (saveStateFile (makeGrownTree(), file));
    const auto load = loadStateFile (file);
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded);
    EXPECT_FALSE (load.tree.hasProperty (StateKeys::UserArray));
    EXPECT_FALSE (makeSavedCopy (makeGrownTree()).hasProperty (StateKeys::JSON_UserArray));
}

TEST (StateFile, AVoidUserListNeverReplacesSavedUsers)
{
    auto tree = makeGrownTree();
    // The property exists but has no value, which is what loadStateFile leaves behind for an
    // unreadable user list. Writing it out as JSON would record an empty value as if it were the
    // list.
    tree.setProperty (StateKeys::UserArray, juce::var(), nullptr);
    EXPECT_FALSE (makeSavedCopy (tree).hasProperty (StateKeys::JSON_UserArray));
}

TEST (StateFile, SavingIsGatedUntilStartUpEndsAndWhileDontSaveIsSet)
{
    const auto folder = makeFreshFolder ("gated");
    const auto file = folder.getChildFile ("ambiro.dat");

    juce::ValueTree starting { StateKeys::root };
    // The window position is passed along to show that the gate is checked first: a refused save
    // must not even write MainWindowX into the tree.
    EXPECT_FALSE (saveStateFile (starting, file, juce::Point<int> (10, 20)));
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (starting.hasProperty (StateKeys::MainWindowX)); // nothing at all happens

    auto grown = makeGrownTree();
    // The tree is grown, so this key alone has to stop the save.
    grown.setProperty (StateKeys::TEMP_DontSaveOnExit, true, nullptr);
    EXPECT_FALSE (saveStateFile (grown, file));
    EXPECT_FALSE (file.exists());

    grown.setProperty (StateKeys::TEMP_DontSaveOnExit, false, nullptr);
    EXPECT_TRUE (saveStateFile (grown, file, juce::Point<int> (10, 20)));
    // An accepted save puts the position into the live tree as well as into the file.
    EXPECT_EQ ((int) grown[StateKeys::MainWindowX], 10);
    EXPECT_EQ ((int) loadStateFile (file).tree[StateKeys::MainWindowY], 20);
}

TEST (StateFile, FailedSaveLogsOneLineAndKeepsGoing)
{
    const auto folder = makeFreshFolder ("failing");
    // A plain file stands where a folder is needed, so nothing can be created below it and the
    // save fails whatever rights the user has.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto file = blocker.getChildFile ("ambiro.dat");

    getDataLoggerOwner() = std::make_unique<DataLogger> (makeGrownTree());
    EXPECT_FALSE (saveStateFile (makeGrownTree(), file));
    // The logger is destroyed before its file is read back, so the log is no longer in use.
    getDataLoggerOwner().reset();

    const auto log = AppPaths::getLogFile().loadFileAsString();
    // The log line carries the path in upper case, so the search text has to be converted too.
    const auto failure = "[FAILED TO SAVE DATA TO " + file.getFullPathName().toUpperCase() + "] ";
    // First and last position are equal when the line occurs once, but also when it is absent, as
    // both are then -1. The next check rules out the second case.
    EXPECT_EQ (log.indexOf (failure), log.lastIndexOf (failure));
    EXPECT_TRUE (log.contains (failure));
    EXPECT_FALSE (log.contains ("[SAVING DATA]"));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

// A write that breaks off half-way (here: the file-size limit of the process,
// as a full disk would) must leave the old file whole and report failure.
TEST (StateFile, ASaveCutShortKeepsTheOldFileAndReportsFailure)
{
    const auto folder = makeFreshFolder ("cut-short");
    const auto file = folder.getChildFile ("ambiro.dat");

    auto old = makeGrownTree();
    old.setProperty (StateKeys::UITheme, 0, nullptr);
    old.setProperty (StateKeys::UserArray, makeUsers (2), nullptr);
    ASSERT_TRUE (saveStateFile (old, file));
    // Keeps the exact bytes of the good file, since comparing loaded values alone would miss a
    // file that had been rewritten.
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (file.loadFileAsData (oldBytes));

    getDataLoggerOwner() = std::make_unique<DataLogger> (makeGrownTree());
    const auto logSize = AppPaths::getLogFile().getSize();
    // The limit holds for every file the process writes, the log included, so it leaves 64 KiB
    // above the present log size for the failure line. A log of 100 KiB gives 164 KiB, and one of
    // 10 KiB gives the minimum of 128 KiB.
    const rlim_t limit = (rlim_t) juce::jmax<juce::int64> (128 * 1024, logSize + 64 * 1024);

    // Far more than the limit lets through: a large user list.
    auto grown = makeGrownTree();
    grown.setProperty (StateKeys::UITheme, 1, nullptr);
    grown.setProperty (StateKeys::UserArray, makeUsers ((int) (limit / 16)), nullptr);
    // Makes sure the save really hits the limit. At 128 KiB there are 131072 / 16 = 8192 users and
    // the text must exceed 262144 characters, so a record has to average more than 32.
    ASSERT_GT ((rlim_t) makeSavedCopy (grown)[StateKeys::JSON_UserArray].toString().length(), 2 * limit);

    // Past the limit a write fails with EFBIG instead of the signal ending the process.
    rlimit before {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit capped = before;
    // Only the soft limit is lowered. A process without special rights can raise that again up to
    // the hard limit, but could not undo a lowered hard limit.
    capped.rlim_cur = limit;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &capped), 0);
    // The result is stored and checked later, so that the limit and the signal handler are put
    // back before anything else writes to a file.
    const auto saved = saveStateFile (grown, file);
    ::setrlimit (RLIMIT_FSIZE, &before);
    std::signal (SIGXFSZ, oldHandler);
    getDataLoggerOwner().reset();

    EXPECT_FALSE (saved) << "a save cut short is not reported as done";

    juce::MemoryBlock nowBytes;
    ASSERT_TRUE (file.loadFileAsData (nowBytes));
    EXPECT_EQ (bytesOf (nowBytes), bytesOf (oldBytes)) << "the old file is untouched";
    const auto load = loadStateFile (file);
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    // The old tree has theme 0 and the new one theme 1, so this value tells which of the two saves
    // is on disk.
    EXPECT_EQ ((int) load.tree[StateKeys::UITheme], 0);
    ASSERT_TRUE (load.tree[StateKeys::UserArray].isArray());
    EXPECT_EQ (load.tree[StateKeys::UserArray].size(), 2);

    // No half-written temporary file is left beside it.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1);

    const auto log = AppPaths::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("[FAILED TO SAVE DATA TO " + file.getFullPathName().toUpperCase() + "] "));
    // Looks only at the text after the last failure line, so a success logged by an earlier save
    // does not count.
    EXPECT_FALSE (log.fromLastOccurrenceOf ("[FAILED TO SAVE DATA TO", false, false).contains ("[SUCCESSFULLY SAVED"));

    // With room again the next save goes through.
    EXPECT_TRUE (saveStateFile (grown, file));
    EXPECT_EQ ((int) loadStateFile (file).tree[StateKeys::UITheme], 1);
}

TEST (StateFile, StrictReaderReadsWhatTheFrameworkWrites)
{
    juce::ValueTree tree { StateKeys::root };
    tree.setProperty ("anInt", -42, nullptr);
    // Needs more than 32 bits, so it would be damaged if it were read back as a plain int.
    tree.setProperty ("anInt64", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("aDouble", 0.379, nullptr);
    tree.setProperty ("yes", true, nullptr);
    tree.setProperty ("no", false, nullptr);
    tree.setProperty ("text", juce::String::fromUTF8 (u8"日本語 text"), nullptr);
    tree.setProperty ("empty", juce::String(), nullptr);
    // Mixes types and nests a second array, so the reader has to call itself for values inside
    // values.
    tree.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.5 } }, nullptr);
    tree.setProperty ("blob", juce::MemoryBlock ("abc", 3), nullptr);
    tree.setProperty ("nothing", juce::var(), nullptr);
    tree.appendChild (juce::ValueTree ("child"), nullptr);

    const auto data = serialise (tree);
    juce::String problem;
    const auto read = readTreeStrictly (data.getData(), data.getSize(), problem);
    ASSERT_TRUE (read.has_value()) << problem;
    // Compares type, properties and children in depth, so a value that was skipped or changed
    // shows up here.
    EXPECT_TRUE (read->isEquivalentTo (tree));
}

TEST (StateFile, CorruptFilesAreRefusedAndMovedAside)
{
    juce::ValueTree good { StateKeys::root };
    good.setProperty (StateKeys::CurrentUser, 0, nullptr);
    good.setProperty (StateKeys::JSON_UserArray, "[ { \"user_id\": \"a\" } ]", nullptr);
    const auto goodBytes = serialise (good);

    // "root", then a property count that would ask for two billion entries.
    const juce::uint8 hugeCount[] = { 'r', 'o', 'o', 't', 0, 4, 0xff, 0xff, 0xff, 0x7f };
    const char garbage[] = "\x01\x02\x03 not a tree";
    // "root" with one property whose string value claims far more bytes than follow.
    const juce::uint8 longString[] = { 'r', 'o', 'o', 't', 0, 1, 'a', 0, 4, 0xff, 0xff, 0xff, 0x0f, 5, 'x', 0, 0 };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // The truncated case ends too early and the trailing one too late: a file is accepted only if
    // the tree uses up all its bytes. An empty file exists and is therefore corrupt, not missing.
    std::vector<Case> cases {
        { "truncated", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() - 3) },
        { "huge count", juce::MemoryBlock (hugeCount, sizeof (hugeCount)) },
        { "long string", juce::MemoryBlock (longString, sizeof (longString)) },
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage) - 1) },
        { "trailing bytes",
          [&]
          {
              // Works on a copy, as the good bytes must stay as they are.
              auto b = goodBytes;
              b.append ("zz", 2);
              return b;
          }() },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        // Each case needs a folder without an ambiro.dat.bad from the case before, because a taken
        // name makes the loader keep its copy under another one.
        const auto folder = makeFreshFolder ("corrupt");
        const auto file = folder.getChildFile ("ambiro.dat");
        // replaceWithData deletes the file for no bytes, so the empty file is made by hand.
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk()
                                       : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto load = loadStateFile (file);
        EXPECT_EQ (load.status, StateFileLoadResult::Status::corrupt) << c.name;
        EXPECT_FALSE (load.tree.isValid()) << c.name;
        EXPECT_TRUE (load.problem.isNotEmpty()) << c.name;
        // A file that cannot be read as a tree is moved away, not copied, so the name is free for
        // the next save.
        EXPECT_FALSE (file.exists()) << c.name;

        juce::MemoryBlock kept;
        EXPECT_TRUE (folder.getChildFile ("ambiro.dat.bad").loadFileAsData (kept)) << c.name;
        EXPECT_EQ (bytesOf (kept), bytesOf (c.bytes)) << c.name;
    }

    // A second refused file never replaces the first copy.
    const auto folder = makeFreshFolder ("corrupt-twice");
    const auto file = folder.getChildFile ("ambiro.dat");
    file.replaceWithText ("first");
    loadStateFile (file);
    file.replaceWithText ("second");
    const auto second = loadStateFile (file);
    EXPECT_EQ (folder.getChildFile ("ambiro.dat.bad").loadFileAsString(), "first");
    // The second copy has a name of its own, so keptAs is the way to find it.
    EXPECT_EQ (second.keptAs.loadFileAsString(), "second");
}

TEST (StateFile, BrokenUserListKeepsTheOtherSettings)
{
    // The loader must check more than the parsing: "42" is valid JSON but no list, and the number
    // 7 is not text in the first place.
    const juce::var brokenLists[] = {
        "[ { \"user_id\": ",      // does not parse
        "{ \"user_id\": \"a\" }", // an object, not a list
        "42",
        7, // not even a text
    };

    for (const auto& list : brokenLists)
    {
        const auto name = list.toString();
        const auto folder = makeFreshFolder ("broken-users");
        const auto file = folder.getChildFile ("ambiro.dat");

        juce::ValueTree saved { StateKeys::root };
        saved.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);
        saved.setProperty (StateKeys::ViewState, 1, nullptr);
        saved.setProperty (StateKeys::CurrentHRTF, "hrtf-7", nullptr);
        saved.setProperty (StateKeys::EQLow, 0.5, nullptr);
        // Differs from the start value of 1 used when nothing is saved, so finding 2.0 in the
        // state later proves that the saved setting was taken.
        saved.setProperty (StateKeys::EQMid, 2.0, nullptr);
        saved.setProperty (StateKeys::EQHigh, 4, nullptr);
        saved.setProperty (StateKeys::GameMode, 1, nullptr);
        saved.setProperty (StateKeys::JSON_UserArray, list, nullptr);
        // saveStateFile would build the JSON itself from UserArray, so the broken list has to be
        // written directly.
        const auto bytes = serialise (saved);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto load = loadStateFile (file);
        ASSERT_EQ (load.status, StateFileLoadResult::Status::loadedWithoutUsers) << name;
        EXPECT_TRUE (load.problem.isNotEmpty()) << name;

        // The user list is void (present, without a value); everything else is as saved.
        const auto& loaded = load.tree;
        EXPECT_TRUE (loaded.hasProperty (StateKeys::UserArray)) << name;
        // A void value and an absent one are different: makeSavedCopy skips the void one, and
        // start-up treats it as no users.
        EXPECT_TRUE (loaded[StateKeys::UserArray].isVoid()) << name;
        EXPECT_FALSE (loaded.hasProperty (StateKeys::JSON_UserArray)) << name;
        EXPECT_EQ ((int) loaded[StateKeys::ViewState], 1) << name;
        EXPECT_EQ (loaded[StateKeys::CurrentHRTF].toString(), "hrtf-7") << name;
        EXPECT_DOUBLE_EQ ((double) loaded[StateKeys::EQLow], 0.5) << name;
        EXPECT_DOUBLE_EQ ((double) loaded[StateKeys::EQMid], 2.0) << name;
        EXPECT_EQ ((int) loaded[StateKeys::EQHigh], 4) << name;
        EXPECT_EQ ((int) loaded[StateKeys::GameMode], 1) << name;

        // The file stays where it was; a copy keeps the list for the record.
        juce::MemoryBlock kept;
        EXPECT_TRUE (file.existsAsFile()) << name;
        // Here the original stays in place because its other settings are still good, so the kept
        // file is a copy with the same bytes.
        EXPECT_EQ (load.keptAs, folder.getChildFile ("ambiro.dat.bad")) << name;
        EXPECT_TRUE (load.keptAs.loadFileAsData (kept)) << name;
        EXPECT_EQ (bytesOf (kept), bytesOf (bytes)) << name;

        // Start-up takes the settings; without a user it starts the first-time setup over.
        juce::ValueTree state { StateKeys::root };
        applyStartValues (state, loaded, { 0, 0, 1920, 1040 });
        // No user means no HRTF to select, so this path has to reach its outcome without calling
        // the selector, which is null here.
        EXPECT_EQ (resolveStartView (state, loaded, nullptr), StartViewOutcome::registeredWithoutUser) << name;
        EXPECT_EQ ((int) state[StateKeys::ViewState], 9) << name;
        EXPECT_DOUBLE_EQ ((double) state[StateKeys::EQMid], 2.0) << name;
        EXPECT_EQ ((int) state[StateKeys::GameMode], 1) << name;

        // The next save keeps the settings and writes no user list; the copy stays.
        state.setProperty (StateKeys::TEMP_TreeIsGrown, true, nullptr);
        ASSERT_TRUE (saveStateFile (state, file)) << name;
        const auto again = loadStateFile (file);
        // The status is now plain loaded: the new file has no user list, so the broken one is not
        // met again.
        ASSERT_EQ (again.status, StateFileLoadResult::Status::loaded) << name;
        EXPECT_FALSE (again.tree.hasProperty (StateKeys::UserArray)) << name;
        EXPECT_DOUBLE_EQ ((double) again.tree[StateKeys::EQLow], 0.5) << name;
        EXPECT_DOUBLE_EQ ((double) again.tree[StateKeys::EQMid], 2.0) << name;
        EXPECT_EQ ((int) again.tree[StateKeys::GameMode], 1) << name;
        juce::MemoryBlock stillKept;
        EXPECT_TRUE (load.keptAs.loadFileAsData (stillKept)) << name;
        // The copy is the last place where the unreadable list exists, so neither the save nor the
        // second load may change it.
        EXPECT_EQ (bytesOf (stillKept), bytesOf (bytes)) << name;
    }
}

TEST (StateFile, MissingFileOrFolderGivesNothingToLoad)
{
    const auto folder = makeFreshFolder ("missing");
    EXPECT_EQ (loadStateFile (folder.getChildFile ("ambiro.dat")).status, StateFileLoadResult::Status::missing);

    // A folder with the file's name is not a file to load. It counts as missing and is left in
    // place, where a corrupt file would be moved aside.
    folder.getChildFile ("ambiro.dat").createDirectory();
    const auto load = loadStateFile (folder.getChildFile ("ambiro.dat"));
    EXPECT_EQ (load.status, StateFileLoadResult::Status::missing);
    EXPECT_FALSE (load.tree.isValid());
    EXPECT_TRUE (folder.getChildFile ("ambiro.dat").isDirectory());
}

} // namespace ambiro
