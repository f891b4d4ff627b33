/*
 * Checks the deletion of temp files in a folder of its own, then the two application commands end
 * to end: registered with the command manager, invoked asynchronously and judged by what becomes
 * of real files once messages are pumped. The steps of the second test build on each other: the
 * state file must be gone before the first save, and the flag may be set only after it.
 */
#include "app/MainApplication.h"
#include "core/AppPaths.h"
#include "core/Commands.h"
#include "core/StateKeys.h"
#include "tests/core/FreshFolder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using test::makeFreshFolder;
} // namespace

TEST (Commands, DeleteTempFilesMatchesTheNameInAnyCaseAndOnlyFiles)
{
    const auto folder = makeFreshFolder ("temps");
    // Three of the six names begin with temp_ in some case, hence the 3 expected below.
    const std::pair<const char*, bool> files[] = {
        { "temp_a1b2", true }, { "TEMP_B", true },   { "Temp_c.exe", true },
        { "tempx", false },    { "a_temp_", false }, { "temp", false },
    };

    for (const auto& [name, deleted] : files)
        folder.getChildFile (name).replaceWithText ("x");

    // A folder with a matching name is neither deleted nor searched, so the file inside survives
    // as well.
    const auto subFolder = folder.getChildFile ("temp_folder");
    subFolder.createDirectory();
    subFolder.getChildFile ("temp_inside").replaceWithText ("x");

    EXPECT_EQ (deleteTempFiles (folder), 3);

    for (const auto& [name, deleted] : files)
        EXPECT_EQ (folder.getChildFile (name).exists(), ! deleted) << name;

    EXPECT_TRUE (subFolder.getChildFile ("temp_inside").existsAsFile());
}

TEST (Commands, ApplicationRunsItsTwoCommandsFromTheMessageLoop)
{
    MainApplication app;
    auto* manager = getCommandManager();
    manager->registerAllCommandsForTarget (&app);
    manager->setFirstCommandTarget (&app);

    const auto stateFile = AppPaths::getStateFile();
    stateFile.deleteFile();

    // Before start-up has finished, saving writes nothing.
    invokeCommandAsync (CommandIds::SaveLocalUserData);
    test::pumpMessages (50);
    EXPECT_FALSE (stateFile.exists());

    // With this flag set, the same command that wrote nothing above must write the file.
    app.getState().setProperty (StateKeys::TEMP_TreeIsGrown, true, nullptr);
    invokeCommandAsync (CommandIds::SaveLocalUserData);
    EXPECT_FALSE (stateFile.exists()); // asynchronous: not inside the caller
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return stateFile.existsAsFile(); }, 2000));

    const auto leftover = AppPaths::getDataFolder().getChildFile ("temp_0badc0de");
    leftover.replaceWithText ("partial download");
    invokeCommandAsync (CommandIds::ClearTempFiles);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! leftover.exists(); }, 2000));

    juce::ApplicationCommandInfo info (CommandIds::ClearTempFiles);
    app.getCommandInfo (CommandIds::ClearTempFiles, info);
    EXPECT_EQ (info.shortName, "ClearTempFiles");
    EXPECT_EQ (info.description, "Delete temp files from program data");

    // The manager was given a pointer to app, so it goes first, while app still exists.
    deleteCommandManager();
}

} // namespace ambiro
