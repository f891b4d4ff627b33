#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ambiro
{

/** Starting the program when the user logs on.

    An entry "exists" when our own entry or a system-wide one of the same name
    is there; it is "approved" when the desktop will act on it (neither
    switched off nor hidden). The switch shows on only when both hold.

    Message thread (it reads and writes small files).
*/
class AutostartStore
{
public:
    virtual ~AutostartStore() = default;

    /** Our entry, or one of the same name that the system provides, exists. */
    virtual bool hasEntry() const = 0;

    /** The entry in force is not switched off; true when there is none. */
    virtual bool isApproved() const = 0;

    /** True when the program will start at log-on: an entry exists and is approved. */
    bool willLaunchAtLogOn() const { return hasEntry() && isApproved(); }

    /** Writes (or refreshes) our entry so that it starts the executable and is
        approved. Fails without writing anything for a path that is not an
        existing absolute file or that holds control characters.
    */
    virtual juce::Result enable (const juce::String& executablePath) = 0;

    /** Stops the start at log-on: removes our entry, or hides a system-wide one. */
    virtual juce::Result disable() = 0;

    /** The executable our entry starts (unquoted), or empty without one. */
    virtual juce::String getEntryExecutable() const = 0;
};

/** The freedesktop autostart entry "Ambiro.desktop".

    Our entry lives in the user's autostart folder ($XDG_CONFIG_HOME/autostart,
    or $AMBIRO_HOME/autostart when AMBIRO_HOME is set); the system's in each
    folder of $XDG_CONFIG_DIRS (default /etc/xdg) + "/autostart", the first
    one found counting. "Approved" means no Hidden=true and no
    X-GNOME-Autostart-enabled=false in the entry in force.

    Writing is atomic (a temporary file in the same folder, then a rename).
    Keys that the desktop added to our entry (for example its own switches)
    are kept when the entry is rewritten. The executable is quoted by the
    Desktop Entry rules, so a path with spaces, quotes, "$", "%" or
    backslashes starts exactly that file.
*/
class XdgAutostartStore final : public AutostartStore
{
public:
    static constexpr const char* entryName = "Ambiro.desktop";

    /** The given user folder and system folders (tests pass their own). */
    XdgAutostartStore (juce::File userFolder, juce::Array<juce::File> systemFolders);

    /** The folders of the environment, as above. */
    XdgAutostartStore();

    bool hasEntry() const override;
    bool isApproved() const override;
    juce::Result enable (const juce::String& executablePath) override;
    juce::Result disable() override;
    juce::String getEntryExecutable() const override;

    juce::File getUserEntryFile() const { return userFolder.getChildFile (entryName); }

    /** The system-wide entry in force, or a non-existent file. */
    juce::File getSystemEntryFile() const;

    static juce::File getDefaultUserFolder();
    static juce::Array<juce::File> getDefaultSystemFolders();

    /** The Exec value that starts the path: one argument, quoted where the
        rules ask, "%" doubled, then escaped as a string value.
    */
    static juce::String quoteExecValue (const juce::String& path);

    /** The inverse of quoteExecValue for a one-argument Exec value; empty when
        it is not one well-formed argument.
    */
    static juce::String unquoteExecValue (const juce::String& value);

private:
    juce::File userFolder;
    juce::Array<juce::File> systemFolders;
};

/** An autostart store in memory for tests: an entry, its approval and what
    was asked of it, with failures on request.
*/
class FakeAutostartStore final : public AutostartStore
{
public:
    bool hasEntry() const override { return entry; }
    bool isApproved() const override { return approved; }

    juce::Result enable (const juce::String& executablePath) override
    {
        ++enableCalls;
        if (failWrites)
            return juce::Result::fail ("the autostart folder is not writable");
        entry = approved = true;
        executable = executablePath;
        return juce::Result::ok();
    }

    juce::Result disable() override
    {
        ++disableCalls;
        if (failWrites)
            return juce::Result::fail ("the autostart folder is not writable");
        entry = false;
        executable.clear();
        return juce::Result::ok();
    }

    juce::String getEntryExecutable() const override { return executable; }

    bool entry = false, approved = true, failWrites = false;
    juce::String executable;
    int enableCalls = 0, disableCalls = 0;
};

} // namespace ambiro
