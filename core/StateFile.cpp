/*
 * Loads and saves the state tree as a binary file. Loading reads the bytes into memory, has
 * StrictTreeReader rebuild the tree from them, turns the user list's JSON text back into an array
 * and drops values outside their ranges. A file that cannot be read or parsed is moved aside.
 * Saving goes the other way: makeSavedCopy filters a copy of the state and turns the list into
 * text, and saveStateFile writes that copy. The reader's methods share a position that moves
 * forward, a limit and the first error.
 */
#include "core/StateFile.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/SavedValueRanges.h"
#include "core/StateKeys.h"

namespace ambiro
{
namespace
{
// Markers of the framework's var serialisation.
enum VarMarker : juce::uint8
{
    // These numbers are stored in the file as the first byte of a value, so changing one would
    // make existing files unreadable or misread.
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8,
    markerUndefined = 9
};

/** Reads the framework's tree format from memory, checking every count and
    length against the bytes that are left before anything is allocated.
*/
class StrictTreeReader
{
public:
    // Borrows the bytes without copying, so the caller's buffer must outlive the reader. One
    // reader serves one parse, as position and error are not reset.
    StrictTreeReader (const void* data, size_t size) : bytes (static_cast<const juce::uint8*> (data)), end (size) { }

    std::optional<juce::ValueTree> readWhole (juce::String& problem)
    {
        auto tree = readTree (0);

        if (tree && position != end)
            fail ("unexpected bytes after the end of the tree");

        problem = error;
        // The error decides, not the tree: with trailing bytes a complete tree exists but is still
        // refused.
        return error.isEmpty() ? tree : std::nullopt;
    }

private:
    // Limits recursion, so that a deeply nested file cannot exhaust the stack. Depths 0 to 15 are
    // read and 16 is refused; trees and arrays are counted separately.
    static constexpr int maxDepth = 16;

    // Cannot wrap below zero, because reads check their length before they move position, which
    // therefore never passes end.
    size_t remaining() const { return end - position; }

    bool fail (const juce::String& why)
    {
        // The first problem is kept, since it is the nearest to the cause. The false result lets
        // callers fail and return in one statement.
        if (error.isEmpty())
            error = why + " (at byte " + juce::String ((juce::int64) position) + ")";

        return false;
    }

    bool readByte (juce::uint8& out)
    {
        if (remaining() < 1)
            return fail ("the file ends early");

        out = bytes[position++];
        return true;
    }

    // Reads a size byte and then that many bytes, lowest first; the size byte's top bit marks a
    // negative number. The bytes 02 2C 01 give 44 + 256 = 300, 81 05 gives -5, and a lone 00 gives
    // 0.
    bool readCompressedInt (int& out)
    {
        juce::uint8 sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4)
            return fail ("a number field is malformed");

        if (remaining() < (size_t) numBytes)
            return fail ("the file ends early");

        juce::uint32 value = 0;

        for (int i = 0; i < numBytes; ++i)
            value |= (juce::uint32) bytes[position++] << (8 * i);

        // Four bytes can hold more than an int. Refusing magnitudes above 2147483647 keeps the
        // cast and the negation below from overflowing.
        if (value > (juce::uint32) std::numeric_limits<int>::max())
            return fail ("a number field is out of range");

        out = (sizeByte & 0x80) != 0 ? -(int) value : (int) value;
        return true;
    }

    /** A count of items that each take at least minBytesEach of what is left. */
    bool readCount (int& out, size_t minBytesEach)
    {
        if (! readCompressedInt (out))
            return false;

        // Dividing the bytes left avoids an overflow that multiplying the count could cause. With
        // 30 bytes left and 3 per item, 10 passes and 11 is refused.
        if (out < 0 || (size_t) out > remaining() / minBytesEach)
            return fail ("a count of " + juce::String (out) + " does not fit the file");

        return true;
    }

    bool readString (juce::String& out)
    {
        if (remaining() == 0)
            return fail ("the file ends early");

        const auto* start = bytes + position;
        // The search stops at the limit, so a missing terminator cannot lead it past the data.
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));

        if (terminator == nullptr)
            return fail ("a text field is not terminated");

        const auto length = (size_t) (terminator - start);
        out = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
        position += length + 1;
        return true;
    }

    bool readFixed (void* dest, size_t numBytes)
    {
        if (remaining() < numBytes)
            return fail ("the file ends early");

        std::memcpy (dest, bytes + position, numBytes);
        position += numBytes;
        return true;
    }

    // Reads a length, a marker and a payload. The length includes the marker, so an int has length
    // 5; length 0 is a void value with no marker at all.
    bool readVar (juce::var& out, int depth)
    {
        int numBytes = 0;

        if (! readCompressedInt (numBytes))
            return false;

        if (numBytes < 0 || (size_t) numBytes > remaining())
            return fail ("a value length does not fit the file");

        if (numBytes == 0)
        {
            out = juce::var();
            return true;
        }

        const auto valueEnd = position + (size_t) numBytes;
        juce::uint8 marker = 0;
        readByte (marker);

        if (! readPayload (out, marker, valueEnd, depth))
            return false;

        return position == valueEnd || fail ("a value has the wrong length");
    }

    /** Reads what follows a value's type marker, up to valueEnd. */
    bool readPayload (juce::var& out, juce::uint8 marker, size_t valueEnd, int depth)
    {
        const auto payload = valueEnd - position;

        switch (marker)
        {
            case markerInt:
                return readIntPayload (out, payload);

            case markerInt64:
            case markerDouble:
                return readEightBytePayload (out, marker, payload);

            case markerBoolTrue:
            case markerBoolFalse:
                if (payload != 0)
                    return fail ("a boolean has the wrong length");

                out = (marker == markerBoolTrue);
                return true;

            case markerString:
                return readStringPayload (out, valueEnd);

            case markerBinary:
                out = juce::var (juce::MemoryBlock (bytes + position, payload));
                position = valueEnd;
                return true;

            case markerArray:
                return readArrayPayload (out, valueEnd, depth);

            case markerUndefined:
                out = juce::var::undefined();
                position = valueEnd;
                return true;

            default:
                return fail ("unknown value type " + juce::String (marker));
        }
    }

    bool readIntPayload (juce::var& out, size_t payload)
    {
        if (payload != 4)
            return fail ("an integer has the wrong length");

        juce::uint8 raw[4] {};
        readFixed (raw, 4);
        out = (int) juce::ByteOrder::littleEndianInt (raw);
        return true;
    }

    bool readEightBytePayload (juce::var& out, juce::uint8 marker, size_t payload)
    {
        if (payload != 8)
            return fail ("a number has the wrong length");

        juce::uint8 raw[8] {};
        readFixed (raw, 8);
        const auto bits = juce::ByteOrder::littleEndianInt64 (raw);

        if (marker == markerInt64)
        {
            out = (juce::int64) bits;
        }
        else
        {
            // The eight bytes are the double's bit pattern, so they are copied as bits; a cast
            // would convert the integer's value.
            double d = 0.0;
            std::memcpy (&d, &bits, sizeof (d));
            out = d;
        }

        return true;
    }

    bool readStringPayload (juce::var& out, size_t valueEnd)
    {
        // The terminator is counted in the payload: the text abc takes 4 bytes and is decoded from
        // 3. The empty check comes first because without a payload the last byte would be the
        // marker.
        const auto payload = valueEnd - position;

        // The writer stores the text and its terminator.
        if (payload == 0 || bytes[valueEnd - 1] != 0)
            return fail ("a text value is malformed");

        out = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + position), (int) payload - 1);
        position = valueEnd;
        return true;
    }

    bool readArrayPayload (juce::var& out, size_t valueEnd, int depth)
    {
        if (depth >= maxDepth)
            return fail ("values are nested too deeply");

        // The items must keep within the array's own length.
        const auto savedEnd = end;
        // While the items are read, remaining() counts only the array's own bytes, so neither the
        // count nor an item can reach into the data after it.
        end = valueEnd;
        int count = 0;
        bool ok = readCount (count, 1);
        juce::Array<juce::var> items;

        for (int i = 0; ok && i < count; ++i)
        {
            juce::var item;
            ok = readVar (item, depth + 1);
            items.add (item);
        }

        ok = ok && (position == valueEnd || fail ("an array has stray bytes"));
        // Restored on failure as well as success, before either return.
        end = savedEnd;

        if (! ok)
            return false;

        out = items;
        return true;
    }

    std::optional<juce::ValueTree> readTree (int depth)
    {
        // fail returns a bool, so the comma records the message and still returns an empty
        // optional.
        if (depth >= maxDepth)
            return fail ("trees are nested too deeply"), std::nullopt;

        juce::String type;

        if (! readString (type))
            return std::nullopt;

        if (type.isEmpty())
            return fail ("the tree has no type"), std::nullopt;

        juce::ValueTree tree { juce::Identifier (type) };
        int numProperties = 0;

        // A property takes at least a one-letter name, its terminator and a length byte.
        if (! readCount (numProperties, 3))
            return std::nullopt;

        for (int i = 0; i < numProperties; ++i)
        {
            juce::String name;
            juce::var value;

            if (! readString (name))
                return std::nullopt;

            if (name.isEmpty())
                return fail ("a property has no name"), std::nullopt;

            if (! readVar (value, 0))
                return std::nullopt;

            // A name that occurs twice keeps the later value.
            tree.setProperty (juce::Identifier (name), value, nullptr);
        }

        int numChildren = 0;

        // A child needs at least four bytes (a one-letter type, its terminator and two counts), so
        // a bound of three refuses no valid file.
        if (! readCount (numChildren, 3))
            return std::nullopt;

        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readTree (depth + 1);

            if (! child)
                return std::nullopt;

            tree.appendChild (*child, nullptr);
        }

        return tree;
    }

    const juce::uint8* bytes;
    size_t end;
    size_t position = 0;
    juce::String error;
};

// The ".bad" name beside the file, never one that an earlier refusal used.
juce::File getBadCopyName (const juce::File& file)
{
    return file.getParentDirectory().getNonexistentChildFile (file.getFileName(), ".bad", false);
}

juce::File moveAside (const juce::File& file)
{
    const auto target = getBadCopyName (file);
    return file.moveFileTo (target) ? target : juce::File();
}

juce::File copyAside (const juce::File& file)
{
    const auto target = getBadCopyName (file);
    return file.copyFileTo (target) ? target : juce::File();
}

// The prefix alone keeps a key out of the file, so renaming a key to or from TEMP_ changes whether
// its value survives a restart.
bool isNeverSaved (const juce::Identifier& key)
{
    return key.toString().startsWith ("TEMP_") || key == StateKeys::PreGainBoost || key == StateKeys::UseAmbiroHRTF;
}
} // namespace

std::optional<juce::ValueTree> readTreeStrictly (const void* data, size_t numBytes, juce::String& problem)
{
    StrictTreeReader reader (data, numBytes);
    return reader.readWhole (problem);
}

StateFileLoadResult loadStateFile (const juce::File& file)
{
    StateFileLoadResult result;

    if (! file.existsAsFile())
        return result;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        result.problem = "the file cannot be read";

    std::optional<juce::ValueTree> tree;

    // Skipped after a failed read, so the first problem text stays and tree remains empty, which
    // leads to the corrupt branch.
    if (result.problem.isEmpty())
        tree = readTreeStrictly (data.getData(), data.getSize(), result.problem);

    if (! tree)
    {
        result.status = StateFileLoadResult::Status::corrupt;
        result.keptAs = moveAside (file);
        return result;
    }

    result.status = StateFileLoadResult::Status::loaded;

    if (tree->hasProperty (StateKeys::JSON_UserArray))
    {
        juce::var users;
        const auto parsed = juce::JSON::parse (tree->getProperty (StateKeys::JSON_UserArray).toString(), users);
        tree->removeProperty (StateKeys::JSON_UserArray, nullptr);

        // Only the list is lost: the other settings stay. A void list is never
        // saved, so the next save drops the text; the copy keeps it.
        if (parsed.failed() || ! users.isArray())
        {
            result.status = StateFileLoadResult::Status::loadedWithoutUsers;
            result.problem = "the saved user list is not a JSON array";
            result.keptAs = copyAside (file);
            users = juce::var();
        }

        // Set even when void: the key's presence tells resolveStartView that the file had a user
        // list.
        tree->setProperty (StateKeys::UserArray, users, nullptr);
    }

    result.outOfRange = removeValuesOutOfRange (*tree);
    result.tree = *tree;
    return result;
}

juce::ValueTree makeSavedCopy (const juce::ValueTree& state)
{
    auto copy = state.createCopy();

    // Runs backwards because removing a property shifts the ones after it down; a forward loop
    // would skip the next key.
    for (int i = copy.getNumProperties(); --i >= 0;)
        if (const auto key = copy.getPropertyName (i); isNeverSaved (key))
            copy.removeProperty (key, nullptr);

    if (copy.hasProperty (StateKeys::UserArray))
    {
        const auto users = copy.getProperty (StateKeys::UserArray);
        copy.removeProperty (StateKeys::UserArray, nullptr);

        // Only a real list is written: a void list must never replace saved users.
        if (users.isArray())
            copy.setProperty (StateKeys::JSON_UserArray, juce::JSON::toString (users, false, 15), nullptr);
    }

    return copy;
}

bool saveStateFile (juce::ValueTree state, const juce::File& file, std::optional<juce::Point<int>> mainWindowPosition)
{
    // TEMP_TreeIsGrown only has to exist; its value is not looked at. A save refused here returns
    // without a log line.
    if (static_cast<bool> (state.getProperty (StateKeys::TEMP_DontSaveOnExit, false))
        || ! state.hasProperty (StateKeys::TEMP_TreeIsGrown))
        return false;

    // Goes into the live tree, so the running program sees the position even if the write below
    // fails.
    if (mainWindowPosition)
    {
        state.setProperty (StateKeys::MainWindowX, mainWindowPosition->x, nullptr);
        state.setProperty (StateKeys::MainWindowY, mainWindowPosition->y, nullptr);
    }

    juce::MemoryOutputStream stream;
    makeSavedCopy (state).writeToStream (stream);

    const auto path = file.getFullPathName();
    const auto folder = file.getParentDirectory();
    // ensurePrivateFolder is called only when the folder is missing, and if it fails the write is
    // not tried.
    const bool written = (folder.isDirectory() || AppPaths::ensurePrivateFolder (folder))
                         && AppPaths::writeFileAtomically (file, stream.getData(), stream.getDataSize());

    if (! written)
    {
        writeLogLine ("Failed to Save Data To " + path, {});
        return false;
    }

    writeLogLine ("Saving Data", {});
    writeLogLine ("Successfully Saved Data To " + path, {});
    return true;
}

} // namespace ambiro
