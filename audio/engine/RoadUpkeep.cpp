#include "audio/engine/RoadUpkeep.h"

#include "audio/engine/AudioComponentConstants.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"
#include "platform/VirtualDevice.h"

namespace ambiro
{

RoadUpkeep::RoadUpkeep (juce::AudioDeviceManager& manager, juce::ValueTree tree, EngineFlags& engineFlags,
                        EngineCapture& engineCapture, BlockProcessor& blockProcessor,
                        VirtualDeviceEnabler& deviceEnabler, OutputRestarter& outputRestarter,
                        const std::atomic<bool>& engineShuttingDown, Hooks h)
    : deviceManager (manager)
    , state (std::move (tree))
    , flags (engineFlags)
    , capture (engineCapture)
    , processor (blockProcessor)
    , enabler (deviceEnabler)
    , output (outputRestarter)
    , shuttingDown (engineShuttingDown)
    , hooks (std::move (h))
{
}

void RoadUpkeep::outputStopped()
{
    // The device (or the manager) reports stops on the message thread.
    if (shuttingDown || flags.outputReopening || ! flags.virtualDeviceEnabled)
        return;

    // The headphones went away, or the server: the upkeep opens CurrentOutput
    // again once it can. A changed device list reaches CurrentOutput through
    // the main window, whose reaction restarts the output on the new name.
    writeLogLine (logTag, "The output device stopped; it is opened again when it can be");
    output.noteLost (outputRetryDelayMs);
}

bool RoadUpkeep::keepCaptureUp()
{
    const auto id = state[StateKeys::TEMP_VACoutputID].toString();

    if (id.isEmpty())
        return false;

    if (capture.isOpen())
    {
        // A recording whose device went away has stopped for good: it is
        // opened again at once, so that sound is back as soon as the device
        // is (whoever made it again: the upkeep here or the window's).
        if (capture.isRunning())
            return false;

        writeLogLine (logTag, "Capture stopped; reopening it");
    }
    else if (! flags.virtualDeviceEnabled || ! capture.isRetryDue ((juce::int64) juce::Time::getMillisecondCounter()))
    {
        return false;
    }

    hooks.restartCapture (id);
    return true;
}

bool RoadUpkeep::wantsVirtualDeviceAsDefault() const
{
    // Games play into the virtual device unless rendering is off and the
    // user named a device for that.
    return flags.doConvolution.load() || state[StateKeys::OffDevice].toString().isEmpty();
}

void RoadUpkeep::rebuildVirtualDevice()
{
    // Showing the device makes it again; the default follows it, and the
    // capture and the volume watcher start over on the new sink.
    enabler.findVirtualDevice();
    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();

    if (wantsVirtualDeviceAsDefault())
        VirtualDeviceEnabler::setDefaultEndpointFromName (vacName, false);

    if (const auto id = state[StateKeys::TEMP_VACoutputID].toString(); id.isNotEmpty())
        hooks.restartCapture (id);

    hooks.watchVolume (state[StateKeys::TEMP_VACoutputID].toString());
}

void RoadUpkeep::keepRoadUp()
{
    if (shuttingDown || (! flags.virtualDeviceEnabled && ! enabler.isPending()))
        return;

    auto& backend = getEndpointBackend();

    // A server that does not answer (restarting, or none at all) is waited for.
    if (! backend.getDefaultEndpointId (EndpointRole::console).has_value())
    {
        if (serverAnswered)
            writeLogLine (logTag, "The sound server does not answer; waiting for it");

        serverAnswered = false;
        return;
    }

    const auto serverCameBack = ! serverAnswered;
    serverAnswered = true;

    if (enabler.takePending())
    {
        if (! enabler.runSequence())
            noteServerAway();

        return;
    }

    bool virtualDevicePresent = false;

    for (const auto& endpoint : backend.listRenderEndpoints (EndpointStateMask::active).endpoints)
        virtualDevicePresent = virtualDevicePresent || endpoint.propertiesContain (VirtualDevice::marker);

    // The device is back (made again by the window's upkeep, say): a capture
    // that failed meanwhile is tried again now rather than after its back-off.
    if (virtualDevicePresent && ! virtualDeviceSeen)
        capture.retrySoon();

    virtualDeviceSeen = virtualDevicePresent;

    if (serverCameBack || ! virtualDevicePresent)
    {
        writeLogLine (logTag, serverCameBack ? "The sound server is back; rebuilding the virtual device"
                                             : "The virtual device went away; making it again");
        rebuildVirtualDevice();

        if (serverCameBack)
            output.noteLost();
    }

    reopenLostOutput();
}

void RoadUpkeep::reopenLostOutput()
{
    if (! output.takeRetryTurn ((juce::int64) juce::Time::getMillisecondCounter()))
        return;

    // Only once the device is listed again: opening a missing one fails anyway.
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto wanted = state[StateKeys::CurrentOutput].toString();

    if (type == nullptr || ! type->getDeviceNames (false).contains (wanted))
        return;

    processor.requestFifoReset();
    hooks.restartOutput (false,
                         [wanted, raised = std::make_shared<ScopedReconfiguring> (flags)] (bool opened)
                         {
                             if (opened)
                                 writeLogLine (logTag, "The output device \"" + wanted + "\" plays again");
                         });
}

} // namespace ambiro
