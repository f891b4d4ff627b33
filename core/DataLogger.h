#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ambiro
{

/** The session log "ambiro_log.txt" in the log folder.

    Writes a start block (with the START line: product, version and system
    information), a line for each change of a few listening settings, the lines
    other parts send through writeLogLine, and a CLOSE line with the session
    length. While it exists it is also the framework's current logger, so the
    framework's own messages land in the same file.
*/
class DataLogger final : public juce::ValueTree::Listener
{
public:
    explicit DataLogger (juce::ValueTree stateTree);
    ~DataLogger() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The START line's text: nine fields joined by single line feeds. */
    static juce::String buildStartText();

    /** The log file is cut to this many bytes (whole lines) when a session starts. */
    static constexpr juce::int64 maxInitialFileSize = 131072;

private:
    juce::ValueTree tree;
    const juce::int64 sessionStartMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataLogger)
};

/** The process-wide data logger owner: MainApplication creates the logger early
    in start-up and destroys it late in shutdown.
*/
std::unique_ptr<DataLogger>& getDataLoggerOwner();

/** "<day> <Mon> <year> <H>:<MM>:<SS> [<TAG>] <text>", the tag upper-cased. */
juce::String formatLogLine (const juce::String& tag, const juce::String& text);

/** Appends a formatted line to the log from any thread; before the logger exists
    or after it is gone the line goes to the debug output instead.
*/
void writeLogLine (const juce::String& tag, const juce::String& text);

} // namespace ambiro
