/*
 * Checks the log file's line format, its session blocks, its trimming and its use from several
 * threads. A DataLogger opens a block when it is built, writes lines for certain changes in the
 * state tree while it lives, and closes the block when it is destroyed, so the tests end its life
 * before they read the file. They share the one path from AppPaths::getLogFile and delete or
 * overwrite the file first where old content would matter.
 */
#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <thread>
#include <vector>

namespace ambiro
{
namespace
{
// Runs one full session and returns its log. The file is deleted first, so the text comes from
// this session alone. The inner scope destroys the logger before the file is read, so the closing
// line is included.
juce::String runSession (const std::function<void (juce::ValueTree&)>& during)
{
    AppPaths::getLogFile().deleteFile();
    juce::ValueTree tree { StateKeys::root };
    {
        DataLogger logger (tree);
        during (tree);
    }
    return AppPaths::getLogFile().loadFileAsString();
}

// Gives exactly numBytes characters: full lines are 101 characters with their line break, and the
// rest is "y" without a break. For 200000 that is 1980 lines, or 199980 characters, and 20 times
// "y".
juce::String makeLines (int numBytes, char filler)
{
    juce::String text;
    juce::String line = juce::String::repeatedString (juce::String::charToString (filler), 99) + "\r\n";

    while (text.length() + line.length() <= numBytes)
        text += line;

    return text + juce::String::repeatedString ("y", numBytes - text.length());
}
} // namespace

TEST (DataLogger, LineFormat)
{
    const auto line = formatLogLine ("Distance", "2").toStdString();
    EXPECT_TRUE (
        std::regex_match (line, std::regex (R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2} \[DISTANCE\] 2)")))
        << line;

    // A whole message as the tag, and no text: nothing follows "] ".
    EXPECT_TRUE (formatLogLine ("Saving Data", {}).endsWith ("[SAVING DATA] "));

    // Accented letters are upper-cased too, whatever the process locale.
    EXPECT_TRUE (formatLogLine (juce::String::fromUTF8 (u8"café señor"), {})
                     .endsWith (juce::String::fromUTF8 (u8"[CAFÉ SEÑOR] ")));
}

TEST (DataLogger, SessionBlockAndSettingLines)
{
    const auto log = runSession (
        [] (juce::ValueTree& tree)
        {
            tree.setProperty (StateKeys::AmbiroLevel, 2, nullptr);
            tree.setProperty (StateKeys::DoConvolution, false, nullptr);
            tree.setProperty (StateKeys::DoConvolution, false, nullptr); // unchanged: no line
            tree.setProperty (StateKeys::SurroundType, 6, nullptr);
            tree.setProperty (StateKeys::SurroundType, 5, nullptr);
            tree.setProperty (StateKeys::TEMP_debugLogMessage, "hello there", nullptr);
            tree.setProperty (StateKeys::GameMode, 1, nullptr); // not logged
            writeLogLine ("Saving Data", {});
        });

    const auto lines = juce::StringArray::fromLines (log);
    ASSERT_GE (lines.size(), 6);
    EXPECT_EQ (lines[0], "");
    EXPECT_EQ (lines[1], juce::String::repeatedString ("*", 58));
    EXPECT_TRUE (lines[2].endsWith ("[START] QXAWD-" AMBIRO_VERSION_STRING)) << lines[2];
    EXPECT_EQ (lines[3], "Linux (Desktop)");
    EXPECT_EQ (lines[4], juce::SystemStats::getOperatingSystemName());
    EXPECT_TRUE (log.contains ("\nCPU Speed in MHZ"));
    EXPECT_TRUE (log.contains ("\nMemory Size in MB"));
    EXPECT_TRUE (log.contains ("\r\nLog started: "));
    EXPECT_TRUE (log.contains ("\r\n\r\n")); // the empty line after the start block

    const char* expected[] = { "[DISTANCE] 2",       "[CONVOLUTION] Off", "[SURROUND] 5dot1",
                               "[SURROUND] unknown", "[HELLO THERE] ",    "[SAVING DATA] " };
    // An absent text gives -1, which is not greater than this start value, and each later text
    // must lie behind the one before it, so the loop checks presence and order together.
    int previous = -1;

    for (const auto* text : expected)
    {
        const auto at = log.indexOf (text);
        EXPECT_GT (at, previous) << text;
        previous = at;
    }

    // Equal first and last positions mean a single line, although the property was set twice.
    EXPECT_EQ (log.indexOf ("[CONVOLUTION]"), log.lastIndexOf ("[CONVOLUTION]"));
    EXPECT_FALSE (log.contains ("GAMEMODE"));

    const auto last = lines[lines.size() - 1].isEmpty() ? lines[lines.size() - 2] : lines[lines.size() - 1];
    EXPECT_TRUE (last.contains ("[CLOSE] ")) << last;
}

TEST (DataLogger, LinesAfterTheLoggerIsGoneDoNotReachTheFile)
{
    const auto log = runSession ([] (juce::ValueTree&) {});
    writeLogLine ("After the end", {});
    EXPECT_EQ (AppPaths::getLogFile().loadFileAsString(), log);
}

TEST (DataLogger, LinesFromOtherThreadsWhileTheLoggerComesAndGoesAreSafe)
{
    // Threads that log through our function and through the framework's
    // logger, as workers and the framework do, while sessions open and close
    // (at shutdown the logger goes while they may still be ending). Every
    // line lands in a session's file or in the debug output: nothing writes
    // into a logger that is gone (the sanitizer builds see any such write).
    AppPaths::getLogFile().deleteFile();
    std::atomic<bool> running { true };
    std::atomic<int> written { 0 };
    std::vector<std::thread> writers;

    // t is captured by value because it changes with the loop; the flag and the counter are shared
    // by reference and outlive the threads, which are joined below. Even numbers use our function,
    // odd ones the framework's.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back (
            [&, t]
            {
                while (running.load())
                {
                    if (t % 2 == 0)
                        writeLogLine ("Writer", juce::String (t));
                    else
                        juce::Logger::writeToLog ("framework line " + juce::String (t));
                    ++written;
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
            });

    juce::ValueTree tree { StateKeys::root };

    for (int session = 0; session < 20; ++session)
    {
        auto& owner = getDataLoggerOwner();
        owner = std::make_unique<DataLogger> (tree);
        // The pause can span several writer rounds, which wait half a millisecond each, so lines
        // can arrive while the session is open as well as around its ends.
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
        owner.reset();
    }

    // Must come before the joins, as the writers loop until this is false.
    running = false;
    for (auto& writer : writers)
        writer.join();

    EXPECT_GT (written.load(), 0);

    // Every session opened and closed its block.
    const auto lines = juce::StringArray::fromLines (AppPaths::getLogFile().loadFileAsString());
    const auto count = [&lines] (const char* tag)
    { return std::count_if (lines.begin(), lines.end(), [tag] (const juce::String& l) { return l.contains (tag); }); };
    EXPECT_EQ (count ("[START] "), 20);
    EXPECT_EQ (count ("[CLOSE] "), 20);
}

TEST (DataLogger, OversizedLogIsTrimmedToWholeLines)
{
    struct Case
    {
        const char* name;
        juce::String before;
        bool trimmed;
    };

    // A file above the limit is trimmed only if the part to be kept has a line break; without one
    // there is no whole line to start from, so all of it stays.
    const Case cases[] = {
        { "200000 bytes", makeLines (200000, 'a'), true },
        { "exactly the limit", makeLines ((int) DataLogger::maxInitialFileSize, 'b'), false },
        { "no line break in the tail", juce::String::repeatedString ("c", 200000), false },
    };

    for (const auto& c : cases)
    {
        const auto file = AppPaths::getLogFile();
        // The null line ending keeps the text's breaks as they are, so the file has exactly the
        // size that the case names.
        ASSERT_TRUE (file.replaceWithText (c.before, false, false, nullptr));
        juce::ValueTree tree { StateKeys::root };
        {
            DataLogger logger (tree);
        }

        const auto after = file.loadFileAsString();
        // The new session's block starts with a line break and a row of stars, so the text before
        // it is what was kept of the old log.
        const auto start = after.indexOf ("\r\n*****");
        ASSERT_GE (start, 0) << c.name;
        const auto kept = after.substring (0, start);

        if (c.trimmed)
        {
            // The kept part must fit the limit, start at a break so that no half line remains, and
            // be an unchanged tail of the old text.
            EXPECT_LE (kept.length(), DataLogger::maxInitialFileSize) << c.name;
            EXPECT_TRUE (kept.startsWithChar ('\r') || kept.startsWithChar ('\n')) << c.name;
            EXPECT_TRUE (c.before.endsWith (kept)) << c.name;
        }
        else
        {
            EXPECT_EQ (kept, c.before) << c.name;
        }
    }
}

TEST (DataLogger, StartFieldsDescribeThisSystem)
{
    // The checks find each field by its position, so a field added or moved in buildStartText must
    // be followed here.
    const auto fields = juce::StringArray::fromTokens (DataLogger::buildStartText(), "\n", {});
    ASSERT_EQ (fields.size(), 9);
    EXPECT_EQ (fields[0], "QXAWD-" AMBIRO_VERSION_STRING);
    EXPECT_TRUE (fields[2].contains ("Linux"));
    EXPECT_TRUE (fields[3].isNotEmpty());
    EXPECT_TRUE (fields[4].isNotEmpty());
    EXPECT_EQ (fields[7].upToLastOccurrenceOf ("MHZ", true, false), "CPU Speed in MHZ");
    EXPECT_GT (fields[8].fromFirstOccurrenceOf ("MB", false, false).getIntValue(), 1);
}

} // namespace ambiro
