/*
 * Turns start at login on and off through a desktop entry in the user's autostart folder, and
 * reports whether an entry exists, whether it is approved and which executable it starts. The
 * user's entry takes precedence over one of the same name in the system folders, which are only
 * read. Edits load an entry into EntryLines, set single keys and replace the user's file as a
 * whole, so other keys and comments survive. quoteExecValue writes the Exec value and
 * unquoteExecValue reads it back, undoing the same steps in reverse order.
 */
#include "platform/AutostartStore.h"

namespace ambiro
{
namespace
{
constexpr const char* mainGroup = "[Desktop Entry]";
constexpr const char* gnomeEnabledKey = "X-GNOME-Autostart-enabled";

/** Characters that make an Exec argument need quotes (Desktop Entry rules). */
constexpr const char* reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

/** Characters escaped with a backslash inside a quoted Exec argument. */
constexpr const char* escapedInQuotes = "\"`$\\";

// The text is walked by code point, so characters beyond ASCII pass. A line break must be caught
// here: it would end the Exec line early and let the rest of the path be read as another key.
bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

juce::String getEnvironment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

/** An entry's lines, with edits confined to its main group. */
class EntryLines
{
public:
    explicit EntryLines (juce::StringArray textLines) : lines (std::move (textLines))
    {
        while (! lines.isEmpty() && lines[lines.size() - 1].trim().isEmpty())
            lines.remove (lines.size() - 1);
        // With the header ensured here, findGroupStart finds it for every later call, which
        // findKey and findGroupEnd rely on. An empty file becomes the header alone.
        if (findGroupStart() < 0)
            lines.insert (0, mainGroup);
    }

    static EntryLines read (const juce::File& file)
    {
        juce::StringArray text;
        file.readLines (text);
        return EntryLines (text);
    }

    juce::String get (const juce::String& key) const
    {
        const auto index = findKey (key);
        // Only the first "=" separates, so "Exec=/opt/a=b" gives "/opt/a=b". An absent key and an
        // empty value both give an empty string; has() tells them apart.
        return index >= 0 ? lines[index].fromFirstOccurrenceOf ("=", false, false).trim() : juce::String();
    }

    bool has (const juce::String& key) const { return findKey (key) >= 0; }

    // An existing key is replaced where it stands, so the order of the lines is kept. The value
    // goes in as given: escaping is up to the caller.
    void set (const juce::String& key, const juce::String& value)
    {
        const auto entry = key + "=" + value;
        const auto index = findKey (key);

        if (index >= 0)
            lines.set (index, entry);
        else
            lines.insert (findGroupEnd(), entry);
    }

    juce::String toText() const { return lines.joinIntoString ("\n") + "\n"; }

private:
    int findGroupStart() const
    {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trim() == mainGroup)
                return i;
        return -1;
    }

    /** The index after the main group's last key line. */
    int findGroupEnd() const
    {
        // With the header, Type, Exec, "# note" and "[Other]" at indices 0 to 4, end runs to 4 and
        // then steps back over the comment to 3, so a new key lands right after Exec. The lower
        // bound keeps it behind the header when the group holds only comments.
        auto end = findGroupStart() + 1;
        while (end < lines.size() && ! lines[end].trimStart().startsWithChar ('['))
            ++end;
        // New keys go after the group's last key, not after trailing comments.
        while (end > findGroupStart() + 1 && lines[end - 1].trimStart().startsWithChar ('#'))
            --end;
        return end;
    }

    // The whole name must match, so "Name[de]" is not taken for "Name", and the first of duplicate
    // keys wins. The search stops at the next header because other groups may carry their own Name
    // and Exec.
    int findKey (const juce::String& key) const
    {
        const auto start = findGroupStart();
        for (int i = start + 1; i < lines.size(); ++i)
        {
            const auto line = lines[i].trimStart();
            if (line.startsWithChar ('['))
                break;
            if (! line.startsWithChar ('#') && line.upToFirstOccurrenceOf ("=", false, false).trim() == key)
                return i;
        }
        return -1;
    }

    juce::StringArray lines;
};

bool isTrue (const juce::String& value)
{
    return value.trim().equalsIgnoreCase ("true");
}

bool isFalse (const juce::String& value)
{
    return value.trim().equalsIgnoreCase ("false");
}

// The text first goes to a hidden file beside the target, so a failed write leaves the old entry
// as it was; the temporary's destructor removes what is left.
juce::Result writeAtomically (const juce::File& target, const juce::String& text)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the file is moved over the target.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, "\n"))
            return juce::Result::fail ("cannot write " + temporary.getFile().getFullPathName());
        // writeText may only have filled the stream's buffer. The flush brings a late error, such
        // as a full disk, into the status tested next.
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());

    return juce::Result::ok();
}
} // namespace

XdgAutostartStore::XdgAutostartStore (juce::File user, juce::Array<juce::File> system)
    : userFolder (std::move (user)), systemFolders (std::move (system))
{
}

XdgAutostartStore::XdgAutostartStore() : XdgAutostartStore (getDefaultUserFolder(), getDefaultSystemFolders()) { }

juce::File XdgAutostartStore::getDefaultUserFolder()
{
    // AMBIRO_HOME stands in for every base folder, as it does for the data.
    if (const auto home = getEnvironment ("AMBIRO_HOME"); home.isNotEmpty())
        return juce::File (home).getChildFile ("autostart");

    // An unset or relative value is passed over in favour of ~/.config.
    if (const auto config = getEnvironment ("XDG_CONFIG_HOME"); juce::File::isAbsolutePath (config))
        return juce::File (config).getChildFile ("autostart");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/autostart");
}

juce::Array<juce::File> XdgAutostartStore::getDefaultSystemFolders()
{
    auto dirs = getEnvironment ("XDG_CONFIG_DIRS");
    // The fallback serves a blank variable only: a list of nothing but relative paths gives no
    // folders.
    if (dirs.trim().isEmpty())
        dirs = "/etc/xdg";

    juce::Array<juce::File> folders;
    for (const auto& dir : juce::StringArray::fromTokens (dirs, ":", {}))
        if (juce::File::isAbsolutePath (dir))
            folders.add (juce::File (dir).getChildFile ("autostart"));

    return folders;
}

juce::File XdgAutostartStore::getSystemEntryFile() const
{
    // An earlier folder hides the same entry in a later one. If none has it, the empty File
    // returned fails the existsAsFile test that callers make.
    for (const auto& folder : systemFolders)
        if (const auto file = folder.getChildFile (entryName); file.existsAsFile())
            return file;

    return {};
}

bool XdgAutostartStore::hasEntry() const
{
    return getUserEntryFile().existsAsFile() || getSystemEntryFile().existsAsFile();
}

bool XdgAutostartStore::isApproved() const
{
    auto file = getUserEntryFile();
    // The two entries are not merged: once the user's file exists, the system's Hidden key no
    // longer counts.
    if (! file.existsAsFile())
        file = getSystemEntryFile();
    // True here means only that nothing forbids the start; hasEntry tells whether there is an
    // entry at all.
    if (! file.existsAsFile())
        return true;

    const auto entry = EntryLines::read (file);
    // Each key blocks only by its explicit value, so an entry with neither key is approved.
    return ! isTrue (entry.get ("Hidden")) && ! isFalse (entry.get (gnomeEnabledKey));
}

juce::Result XdgAutostartStore::enable (const juce::String& executablePath)
{
    if (executablePath.isEmpty() || hasControlCharacters (executablePath))
        return juce::Result::fail ("the executable's path holds control characters");

    if (! juce::File::isAbsolutePath (executablePath) || ! juce::File (executablePath).existsAsFile())
        return juce::Result::fail ("the executable " + executablePath + " does not exist");

    const auto user = getUserEntryFile();
    auto entry = user.existsAsFile() ? EntryLines::read (user) : EntryLines (juce::StringArray (mainGroup));

    if (! entry.has ("Type"))
        entry.set ("Type", "Application");
    if (! entry.has ("Name"))
        entry.set ("Name", "Ambiro");

    // Written on every call, unlike the keys around it that are only filled in, so the entry
    // follows an executable that has moved.
    entry.set ("Exec", quoteExecValue (executablePath));

    if (! entry.has ("Terminal"))
        entry.set ("Terminal", "false");
    // A "Hidden=true" left by disable would keep the entry off. Without the key the entry is
    // visible already, so none is added.
    if (entry.has ("Hidden"))
        entry.set ("Hidden", "false");
    entry.set (gnomeEnabledKey, "true");

    return writeAtomically (user, entry.toText());
}

juce::Result XdgAutostartStore::disable()
{
    const auto user = getUserEntryFile();
    const auto system = getSystemEntryFile();

    if (system.existsAsFile())
    {
        // Our entry of the same name hides the system's; a copy of it keeps
        // the entry valid for the desktop's own settings.
        auto entry = EntryLines::read (user.existsAsFile() ? user : system);
        entry.set ("Hidden", "true");
        return writeAtomically (user, entry.toText());
    }

    // A missing file counts as success, so disable can be repeated.
    if (user.existsAsFile() && ! user.deleteFile())
        return juce::Result::fail ("cannot delete " + user.getFullPathName());

    return juce::Result::ok();
}

// A system entry is not consulted. An empty result means there is no user entry, or its Exec is
// not a single plain argument.
juce::String XdgAutostartStore::getEntryExecutable() const
{
    const auto user = getUserEntryFile();
    return user.existsAsFile() ? unquoteExecValue (EntryLines::read (user).get ("Exec")) : juce::String();
}

// The path /opt/a $b needs quotes for its space and becomes "/opt/a \$b"; the string escape then
// doubles the backslash, giving "/opt/a \\$b". A backslash in the path itself thus ends up as
// four.
juce::String XdgAutostartStore::quoteExecValue (const juce::String& path)
{
    juce::String argument;

    if (path.containsAnyOf (reservedCharacters))
    {
        argument << '"';
        for (auto p = path.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (juce::CharPointer_ASCII (escapedInQuotes).indexOf (c) >= 0)
                argument << '\\';
            argument << juce::String::charToString (c);
        }
        argument << '"';
    }
    else
    {
        argument = path;
    }

    // Field codes first ("%" doubled), then the string escape of every value.
    return argument.replace ("%", "%%").replace ("\\", "\\\\");
}

juce::String XdgAutostartStore::unquoteExecValue (const juce::String& value)
{
    // The string escapes of a value.
    juce::String text;
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == '\\')
        {
            // A backslash at the very end reads the terminator here and takes the default case,
            // which rejects the value.
            const auto next = p.getAndAdvance();
            switch (next)
            {
                case '\\': c = '\\'; break;
                case 's': c = ' '; break;
                case 't': c = '\t'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                default: return {};
            }
        }
        text << juce::String::charToString (c);
    }

    juce::String argument;
    auto p = text.getCharPointer();

    if (text.startsWithChar ('"'))
    {
        p.getAndAdvance();
        for (;;)
        {
            if (p.isEmpty())
                return {}; // no closing quote
            auto c = p.getAndAdvance();
            if (c == '"')
                break;
            if (c == '\\')
            {
                // Only the characters that quoteExecValue escapes may follow a backslash inside
                // quotes; anything else rejects the value.
                c = p.getAndAdvance();
                if (juce::CharPointer_ASCII (escapedInQuotes).indexOf (c) < 0)
                    return {};
            }
            argument << juce::String::charToString (c);
        }
        if (! p.isEmpty())
            return {}; // more than one argument
    }
    else
    {
        // Outside quotes a space would separate arguments, so "/opt/app --quiet" is rejected
        // rather than cut at the space.
        if (text.containsAnyOf (reservedCharacters))
            return {};
        argument = text;
    }

    // Field codes: only "%%" may appear in a one-argument Exec of ours.
    juce::String result;
    for (auto q = argument.getCharPointer(); ! q.isEmpty();)
    {
        const auto c = q.getAndAdvance();
        // The test itself consumes the second "%", so "50%%" yields "50%", while a code such as
        // "%U" or a lone "%" at the end gives an empty result.
        if (c == '%' && q.getAndAdvance() != '%')
            return {};
        result << juce::String::charToString (c);
    }
    return result;
}

} // namespace ambiro
