// The engine's reactions to the state tree.

#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"

namespace ambiro
{

void AudioComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& k)
{
    namespace K = StateKeys;

    if (k == K::UseAmbiroHRTF || k == K::AmbiroLevel || k == K::CurrentUser || k == K::CurrentHRTF
        || k == K::TEMP_HRTFOverride)
    {
        reloadFilters (true);

        if (k == K::AmbiroLevel)
            noteRenderSettingChange();
    }
    else if (k == K::CurrentOutput)
    {
        reactToCurrentOutput();
    }
    else if (k == K::CommunicationsOutput)
    {
        const auto name = state[K::CommunicationsOutput].toString();

        if (name != state[K::TEMP_VACoutputFriendlyName].toString())
            setDefaultEndpointFromName (name, true);
    }
    else if (k == K::GameMode)
    {
        reloadFilters (false);
        noteRenderSettingChange();
    }
    else if (k == K::CurrentHeadset)
    {
        initHeadphoneEq();
    }
    else if (k == K::TEMP_ieSampleRate)
    {
        processor.requestFifoReset();
        const auto id = state[K::TEMP_VACoutputID].toString();

        if (id.isNotEmpty())
        {
            closeVirtualDeviceCapture();
            openVirtualDeviceCapture (id);
        }
    }
    else if (k == K::EQLow || k == K::EQMid || k == K::EQHigh || k == K::ShowFullFrequalizer)
    {
        updateEqualiserActive();
    }
    else if (k == K::DoConvolution)
    {
        flags.doConvolution = static_cast<bool> (state[K::DoConvolution]);
        flags.convolutionTogglePending = true;
        const auto offDevice = state[K::OffDevice].toString();

        if (offDevice.isNotEmpty())
            setDefaultEndpointFromName (
                flags.doConvolution ? state[K::TEMP_VACoutputFriendlyName].toString() : offDevice, false);
    }
    else if (k == K::SurroundType)
    {
        stopTestSound();
        const auto surround = static_cast<int> (state[K::SurroundType]);

        if (surround == 2 || surround == 6 || surround == 8)
            flags.surroundType = surround;
    }
    else if (k == K::TEMP_ResetAudioCheckTimer)
    {
        if (static_cast<bool> (state[K::TEMP_ResetAudioCheckTimer]))
            processor.resetAudioCheck();

        postToMessageThread (
            [] (AudioComponent& e)
            {
                e.state.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
                e.state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, false, nullptr);
                e.state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
            });
    }
    else if (k == K::TEMP_UseHeadphoneEQ)
    {
        flags.headphoneEqActive = static_cast<bool> (state.getProperty (K::TEMP_UseHeadphoneEQ, false));
    }
    else if (const auto index = LimiterControlParameters::indexOfKey (k); index >= 0)
    {
        limiterControls.set (index, (float) static_cast<double> (state[k]));
    }
    else if (k == K::TEMP_VACoutputID)
    {
        const auto id = state[K::TEMP_VACoutputID].toString();

        if (id.isNotEmpty())
        {
            closeVirtualDeviceCapture();
            openVirtualDeviceCapture (id);
        }

        refreshVolume();
    }
    else if (k == K::TEMP_currOutputID)
    {
        refreshVolume();
    }
    else if (k == K::TEMP_LimiterTuner)
    {
        showLimiterTuner (static_cast<bool> (state.getProperty (K::TEMP_LimiterTuner, false)));
    }
    else if (k == K::TEMP_ShouldEnableVAC)
    {
        runEnableSequence();
    }
    else if (k == K::TEMP_ShowNoAudioWarning || k == K::TEMP_internalRibbonLocked)
    {
        reactToNoAudioRibbon();
    }
    else if (k == K::TEMP_HTangleInputFilePath)
    {
        if (juce::File::isAbsolutePath (state[k].toString()) && juce::File (state[k].toString()).existsAsFile())
        {
            state.setProperty (K::DetectAudioConfig, false, nullptr);
            state.setProperty (K::DoConvolution, true, nullptr);
        }
    }
    else if (k == K::SliderGainInverse)
    {
        flags.sliderGainInverse = (float) static_cast<double> (state.getProperty (K::SliderGainInverse, 1.0));
    }
}

void AudioComponent::reloadFilters (bool resetFifos)
{
    const auto mode = static_cast<int> (state[StateKeys::GameMode]);
    const auto level = static_cast<int> (state[StateKeys::AmbiroLevel]);

    // Waits for a block in progress, and keeps new ones out until the filters
    // are in place: the renderer is never read while it changes.
    BlockProcessor::Reconfiguration reconfiguration (processor);

    if (resetFifos)
        processor.requestFifoReset();

    // Before the first preparation there is no rate yet: preparing loads them.
    if (baseSampleRate > 0.0)
        stages.current().loadFilters (mode, level, EngineRates::baseBlockSize, baseSampleRate);
}

void AudioComponent::reactToNoAudioRibbon()
{
    const auto show = static_cast<bool> (state[StateKeys::TEMP_ShowNoAudioWarning]);
    const auto locked = static_cast<bool> (state[StateKeys::TEMP_internalRibbonLocked]);

    if (locked)
        return;

    if (show)
    {
        state.setProperty (StateKeys::TEMP_internalNotification, 2, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else if (renderingFallback)
    {
        state.setProperty (StateKeys::TEMP_internalNotification, renderingFallbackNotice, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else
    {
        state.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
    }
}

void AudioComponent::updateRenderingFallback()
{
    // The blocks are down-mixed meanwhile (BlockProcessor); the player is
    // told why nothing sounds spatial, and the notice goes once a set loads.
    const auto unrenderable = flags.virtualDeviceEnabled.load() && flags.doConvolution.load()
                              && ! stages.current().canRender() && ! stages.current().isLoadingFilters();

    // A set that is still on its way at start-up (loading, or fetched in the
    // background) is given a moment before the player is told.
    fallbackTicks = unrenderable ? fallbackTicks + 1 : 0;
    const auto fallback = fallbackTicks > fallbackNoticeTicks;

    if (fallback == renderingFallback)
        return;

    renderingFallback = fallback;
    writeLogLine (logTag, fallback ? "No HRTF set can render: playing the stereo down-mix"
                                   : "An HRTF set renders again");

    if (! fallback && static_cast<int> (state[StateKeys::TEMP_internalNotification]) != renderingFallbackNotice)
        return;

    reactToNoAudioRibbon();
}

void AudioComponent::updateEqualiserActive()
{
    const auto differsFromUnity = [this] (const juce::Identifier& k)
    { return (float) static_cast<double> (state.getProperty (k, 1.0)) != 1.0f; };

    flags.equaliserActive = differsFromUnity (StateKeys::EQLow) || differsFromUnity (StateKeys::EQMid)
                            || differsFromUnity (StateKeys::EQHigh)
                            || static_cast<bool> (state[StateKeys::ShowFullFrequalizer]);
}

} // namespace ambiro
