// The browser launcher with a fake xdg-open first on PATH: it records its
// arguments, so the test sees exactly what a shell would have been given.
#include "platform/ExternalUrl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ambiro
{
namespace
{
// Changes PATH and the working directory for the whole process, so these tests can't share it with
// others running at the same time. TearDown restores both.
class FakeXdgOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("xdg");
        // createTempFile only picks an unused name; the folder has to be made here.
        ASSERT_TRUE (folder.createDirectory());
        record = folder.getChildFile ("arguments");

        const auto script = folder.getChildFile ("xdg-open");
        // The script writes the argument count on one line, then each argument followed by a zero
        // byte, so spaces and line breaks inside an argument survive. It renames the finished file
        // into place, because the test takes the record's existence to mean that it is complete.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                             "out='"
                                                 + record.getFullPathName()
                                                 + "'\n"
                                                   "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                                   "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                                                   "mv \"$out.tmp\" \"$out\"\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));

        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // The old PATH stays behind the fake folder, since the script itself needs mv.
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

        oldWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        // Should a shell run one of the touch commands in the test address, its file would land
        // here, where the test looks for it.
        folder.setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        // Leave the folder before it is deleted, or the process would be left in a directory that
        // no longer exists.
        oldWorkingDirectory.setAsCurrentWorkingDirectory();
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The arguments xdg-open received, or nothing when it never ran. */
    juce::StringArray waitForArguments()
    {
        // The script runs as a separate process, so its record appears some time after the launch
        // call returns.
        test::pumpMessagesUntil ([this] { return record.existsAsFile(); }, 5000);

        juce::MemoryBlock bytes;
        if (! record.loadFileAsData (bytes))
            return {};

        const auto text = bytes.toString();
        const auto count = text.upToFirstOccurrenceOf ("\n", false, false).getIntValue();

        juce::StringArray arguments;
        const auto* data = static_cast<const char*> (bytes.getData());
        // The position counts characters but serves as a byte offset; that holds because only
        // ASCII digits come before the line break. For one argument the file starts "1\n", so
        // reading begins at byte 2.
        auto offset = (size_t) text.indexOfChar ('\n') + 1;

        while (offset < bytes.getSize())
        {
            const auto* start = data + offset;
            // The length is capped at the end of the data, so a missing final zero byte can't lead
            // the read past it. An empty argument gives length 0 and is still added.
            const auto length = strnlen (start, bytes.getSize() - offset);
            arguments.add (juce::String::fromUTF8 (start, (int) length));
            offset += length + 1;
        }

        // Checks the shell's own count against what was parsed, so a misread record shows up as a
        // failure.
        EXPECT_EQ (count, arguments.size());
        return arguments;
    }

    juce::File folder, record, oldWorkingDirectory;
    juce::String oldPath;
};
} // namespace

TEST_F (FakeXdgOpen, HostileAddressArrivesAsOneExactArgument)
{
    // Holds three commands a shell would run: touch x in $( ), touch y in backticks and touch z
    // after a semicolon. Quotes, a pipe, a backslash and non-ASCII text test that nothing is
    // altered.
    const auto url = juce::String::fromUTF8 ("https://example.com/help?q=$(touch x)&a=\"b\"&c='d'&e=`touch y`;touch z"
                                             "&f=a|b&g=\\&h=日本");
    ASSERT_TRUE (openExternalUrl (url));

    EXPECT_EQ (waitForArguments(), juce::StringArray (url));
    for (const auto* name : { "x", "y", "z" })
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
}

TEST_F (FakeXdgOpen, OnlyHttpAndHttpsAddressesAreOpened)
{
    // Covers other schemes, bare paths, missing hosts, a host starting with a dash that could pass
    // for an option, and control characters inside an otherwise good address.
    const char* refused[] = {
        "file:///usr/bin/xterm",
        "/usr/bin/xterm",
        "xterm",
        "javascript:alert(1)",
        "ftp://example.com/",
        "https://",
        "https:///path",
        "https://-oProxyCommand=x/",
        "https://example.com/\n/usr/bin/xterm",
        "https://example.com/\x1b[2J",
        "",
    };

    for (const auto* url : refused)
        EXPECT_FALSE (openExternalUrl (url)) << url;

    // A launch would finish in the background, so checking at once would prove little.
    test::pumpMessages (300);
    EXPECT_FALSE (record.exists()); // xdg-open never ran

    // These ask only for the verdict and open nothing. The scheme may be in capitals, and a port
    // or a space is allowed; the last address, 9020 characters long, is over the limit.
    EXPECT_TRUE (isOpenableExternalUrl ("HTTP://Example.com"));
    EXPECT_TRUE (isOpenableExternalUrl ("http://127.0.0.1:8080/x y"));
    EXPECT_FALSE (isOpenableExternalUrl ("https://example.com/" + juce::String::repeatedString ("a", 9000)));
}

TEST_F (FakeXdgOpen, MissingLauncherIsAFailureNotACrash)
{
    // Replaces the whole PATH, so neither the fake launcher nor a real one can be found.
    setenv ("PATH", "/nonexistent", 1);
    EXPECT_FALSE (openExternalUrl ("https://example.com/"));
}

} // namespace ambiro
