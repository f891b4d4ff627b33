#include "tests/platform/Pactl.h"

#include "platform/VirtualDevice.h"

namespace ambiro::test
{

juce::String runCommand (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return {};
    }

    return process.getExitCode() == 0 ? output : juce::String();
}

juce::String pactl (const juce::StringArray& arguments)
{
    juce::StringArray command { "pactl" };
    command.addArray (arguments);
    return runCommand (command);
}

int loadNullSink (const juce::String& name, const juce::String& description, int channels,
                  const juce::String& extraProperties)
{
    juce::StringArray arguments { "load-module", "module-null-sink", "sink_name=" + name,
                                  "channels=" + juce::String (channels) };

    if (channels == 8)
        arguments.add (juce::String ("channel_map=") + VirtualDevice::channelMap);

    arguments.add ("sink_properties='device.description=\"" + description + "\" " + extraProperties + "'");

    const auto output = pactl (arguments).trim();
    return output.containsOnly ("0123456789") && output.isNotEmpty() ? output.getIntValue() : -1;
}

int loadMarkedVirtualSink (const juce::String& name)
{
    return loadNullSink (name, VirtualDevice::description, 8,
                         juce::String (VirtualDevice::markerProperty) + "=" + VirtualDevice::marker);
}

juce::String getSinkField (const juce::String& sinkName, const juce::String& field)
{
    const auto listing = juce::StringArray::fromLines (pactl ({ "list", "sinks" }));
    bool inSink = false;

    for (const auto& line : listing)
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith ("Name:"))
            inSink = trimmed.fromFirstOccurrenceOf ("Name:", false, false).trim() == sinkName;
        else if (inSink && trimmed.startsWith (field + ":"))
            return trimmed.fromFirstOccurrenceOf (":", false, false).trim();
    }

    return {};
}

juce::StringArray listSinkNames()
{
    juce::StringArray names;

    for (const auto& line : juce::StringArray::fromLines (pactl ({ "list", "short", "sinks" })))
    {
        const auto columns = juce::StringArray::fromTokens (line, "\t", "");

        if (columns.size() > 1)
            names.add (columns[1]);
    }

    return names;
}

juce::String getDefaultSinkName()
{
    return pactl ({ "get-default-sink" }).trim();
}

bool startReplacementServer()
{
    // Killed when the test program ends.
    static struct Holder
    {
        ~Holder()
        {
            if (process != nullptr)
                process->kill();
        }

        std::unique_ptr<juce::ChildProcess> process;
    } holder;

    if (holder.process != nullptr)
        holder.process->kill();

    holder.process = std::make_unique<juce::ChildProcess>();
    auto& daemon = *holder.process;

    const auto socket
        = juce::SystemStats::getEnvironmentVariable ("PULSE_SERVER", {}).fromFirstOccurrenceOf ("unix:", false, false);
    const auto folder = juce::File (socket).getParentDirectory();

    return daemon.start (
        juce::StringArray { "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                            "--use-pid-file=no", "--system=no",
                            "--log-target=file:" + folder.getChildFile ("pulse2.log").getFullPathName(), "-L",
                            "module-native-protocol-unix socket=" + socket + " auth-anonymous=1" },
        0);
}

} // namespace ambiro::test
