#include "core/DataLogger.h"

#include "core/AppPaths.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/SurroundLayout.h"
#include "core/Version.h"

namespace ambiro
{
namespace
{
/** Where log lines go while a DataLogger exists. Never destroyed: a line
    may be written by any thread at any time, during shutdown and while the
    process exits (static destructors, a thread that is still ending), and
    it then finds the file gone rather than freed memory.
*/
struct LogSink
{
    juce::CriticalSection lock;
    std::unique_ptr<juce::FileLogger> file;
};

LogSink& getLogSink()
{
    static auto* sink = new LogSink();
    return *sink;
}

/** The framework's current logger while a DataLogger exists. The framework
    reads its current logger without a lock, so a thread may still call the
    one it fetched just after the data logger went: this one is never
    destroyed, and writes under the sink's lock, to the file while it is open
    and to the debug output once it is closed.
*/
class ForwardingLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        auto& sink = getLogSink();
        const juce::ScopedLock sl (sink.lock);

        if (sink.file != nullptr)
            sink.file->logMessage (message);
        else
            outputDebugString (message);
    }
};

ForwardingLogger& getForwardingLogger()
{
    static auto* logger = new ForwardingLogger();
    return *logger;
}

// Tags come out the same whatever locale the process runs in.
juce::String upperCaseTag (const juce::String& tag)
{
    return toUpperCaseWithAccents (tag);
}

juce::String describeSurround (int type)
{
    switch (type)
    {
        case stereoLayout:
            return "Stereo";
        case quadLayout:
            return "Quad";
        case surround51Layout:
            return "5dot1";
        case surround71Layout:
            return "7dot1";
        default:
            return "unknown";
    }
}
} // namespace

std::unique_ptr<DataLogger>& getDataLoggerOwner()
{
    static std::unique_ptr<DataLogger> owner;
    return owner;
}

juce::String formatLogLine (const juce::String& tag, const juce::String& text)
{
    return juce::Time::getCurrentTime().toString (true, true, true, true) + " [" + upperCaseTag (tag) + "] " + text;
}

void writeLogLine (const juce::String& tag, const juce::String& text)
{
    getForwardingLogger().logMessage (formatLogLine (tag, text));
}

juce::String DataLogger::buildStartText()
{
    using juce::SystemStats;

    const auto language = SystemStats::getDisplayLanguage();
    const auto region = SystemStats::getUserRegion();

    // The fields describe the system the program really runs on; the framework
    // reports memory rounded down, so one MiB is added as the field always did.
    juce::StringArray fields;
    fields.add (juce::String (productCode) + "-" + getBuildVersion());
    fields.add ("Linux (Desktop)");
    fields.add (SystemStats::getOperatingSystemName());
    fields.add (language.isNotEmpty() ? language : juce::String ("en"));
    fields.add (region.isNotEmpty() ? region : juce::String ("US"));
    fields.add (SystemStats::getCpuVendor());
    fields.add (SystemStats::getCpuModel().trim());
    fields.add ("CPU Speed in MHZ" + juce::String (SystemStats::getCpuSpeedInMegahertz()));
    fields.add ("Memory Size in MB" + juce::String (SystemStats::getMemorySizeInMegabytes() + 1));
    return fields.joinIntoString ("\n");
}

DataLogger::DataLogger (juce::ValueTree stateTree)
    : tree (std::move (stateTree)), sessionStartMs (juce::Time::currentTimeMillis())
{
    tree.addListener (this);

    const auto file = AppPaths::getLogFile();

    // Create the file ourselves first, so that it is private to the user from the start.
    if (! file.existsAsFile())
        file.create();

    AppPaths::makeFilePrivate (file);

    auto logger
        = std::make_unique<juce::FileLogger> (file, formatLogLine ("START", buildStartText()), maxInitialFileSize);

    auto& sink = getLogSink();
    const juce::ScopedLock sl (sink.lock);
    sink.file = std::move (logger);
    juce::Logger::setCurrentLogger (&getForwardingLogger());
}

DataLogger::~DataLogger()
{
    const auto elapsed = juce::RelativeTime::milliseconds (juce::Time::currentTimeMillis() - sessionStartMs);
    writeLogLine ("CLOSE", elapsed.getDescription ("0"));

    std::unique_ptr<juce::FileLogger> closing;

    {
        auto& sink = getLogSink();
        const juce::ScopedLock sl (sink.lock);
        juce::Logger::setCurrentLogger (nullptr);
        closing = std::move (sink.file);
    }

    tree.removeListener (this);
}

void DataLogger::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    const auto value = changed.getProperty (key);

    if (key == StateKeys::AmbiroLevel)
        writeLogLine ("Distance", juce::String (static_cast<int> (value)));
    else if (key == StateKeys::DoConvolution)
        writeLogLine ("Convolution", static_cast<bool> (value) ? "On" : "Off");
    else if (key == StateKeys::SurroundType)
        writeLogLine ("Surround", describeSurround (value));
    else if (key == StateKeys::TEMP_debugLogMessage)
        writeLogLine (value.toString(), {});
}

} // namespace ambiro
