#include "ui/home/HomeViewCon.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

void HomeViewCon::watchVolume (Readout r)
{
    auto& watcher = r == Readout::volume ? virtualDeviceWatcher : outputWatcher;
    const auto id = tree.getProperty (r == Readout::volume ? K::TEMP_VACoutputID : K::TEMP_currOutputID).toString();

    if (watcher != nullptr)
        watcher->removeAllChangeListeners();

    watcher.reset();

    if (services.watchEndpoint)
    {
        watcher = services.watchEndpoint (id);

        if (watcher != nullptr)
            watcher->addChangeListener (this);
    }

    changeListenerCallback (watcher.get());
}

void HomeViewCon::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Before any watcher exists, the start-up refresh asks with no source:
    // that stands for the virtual device.
    const bool isVirtual = source == virtualDeviceWatcher.get() || source == nullptr;
    const bool isOutput = source != nullptr && source == outputWatcher.get();

    if (! isVirtual && ! isOutput)
        return;

    const auto r = isVirtual ? Readout::volume : Readout::output;

    if (auto& endpoint = endpointOf (r); endpoint.getGain)
        if (const auto gain = endpoint.getGain (tree))
            sliderOf (r).setValue (*gain * 100.0, juce::dontSendNotification);

    updateReadout (r);
}

void HomeViewCon::updateReadout (Readout r)
{
    auto& endpoint = endpointOf (r);
    const bool muted = endpoint.isMuted && endpoint.isMuted (tree);
    labelOf (r).setText (muted ? juce::String ("X") : juce::String (sliderOf (r).getValue()),
                         juce::dontSendNotification);
}

bool HomeViewCon::setEndpointLevel (Readout r, int percent)
{
    auto& endpoint = endpointOf (r);
    const bool gainSet = endpoint.setGain && endpoint.setGain (tree, (float) percent / 100.0f);
    const bool muteSet = endpoint.setMuted && endpoint.setMuted (tree, percent == 0);
    return gainSet && muteSet;
}

void HomeViewCon::readoutMouseDown (Readout r)
{
    auto& endpoint = endpointOf (r);

    if (endpoint.getGain)
        percentOf (r) = (int) (endpoint.getGain (tree).value_or (0.0f) * 100.0f);
}

void HomeViewCon::readoutDrag (Readout r, int dragDistanceY, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    // Measured from the value at mouse down: upward raises the level.
    setEndpointLevel (r, juce::jlimit (0, 100, percentOf (r) - dragDistanceY));
}

void HomeViewCon::readoutMouseUp (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::rightButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted)
        endpoint.setMuted (tree, ! endpoint.isMuted (tree));
}

void HomeViewCon::readoutDoubleClick (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted && endpoint.isMuted (tree))
        endpoint.setMuted (tree, false);
}

void HomeViewCon::readoutTyped (Readout r, const juce::String& text)
{
    if (text == "X")
        return;

    // Only a whole number is a level: anything else puts the readout back.
    const auto trimmed = text.trim();

    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
    {
        updateReadout (r);
        return;
    }

    const auto value = (int) juce::jlimit<juce::int64> (0, 100, trimmed.getLargeIntValue());
    labelOf (r).setText (juce::String (value), juce::dontSendNotification);
    setEndpointLevel (r, value);
}

} // namespace ambiro
