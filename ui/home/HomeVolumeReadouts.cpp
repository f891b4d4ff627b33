/*
 * Turns mouse gestures, typing and wheel steps on two volume readouts into endpoint writes, and
 * endpoint notifications back into slider positions and label text. Four selectors map a Readout
 * to its endpoint, start percentage, slider and label, so one handler body serves both. Drags and
 * clicks write only to the endpoint; the display follows when the endpoint's watcher calls
 * changeListenerCallback. That path needs watch() to have run for the readout, and to run again
 * when the endpoint id in the tree changes.
 */
#include "ui/home/HomeVolumeReadouts.h"

#include "core/StateKeys.h"
#include "core/VolumeRule.h"
#include "ui/home/HomeView.h"

namespace ambiro
{

namespace K = StateKeys;
using Readout = HomeReadout;

HomeVolumeReadouts::HomeVolumeReadouts (HomeView& viewToUse, HomeServices& servicesToUse)
    : view (viewToUse), services (servicesToUse)
{
}

HomeVolumeReadouts::~HomeVolumeReadouts()
{
    // The watchers hold this object as a plain listener pointer, so it is taken out before the
    // members are destroyed.
    for (auto* watcher : { virtualDeviceWatcher.get(), outputWatcher.get() })
        if (watcher != nullptr)
            watcher->removeAllChangeListeners();
}

HomeEndpoint& HomeVolumeReadouts::endpointOf (Readout r) noexcept
{
    return r == Readout::volume ? services.virtualDevice : services.output;
}

int& HomeVolumeReadouts::percentOf (Readout r) noexcept
{
    return r == Readout::volume ? volumeWheel.virtualDevicePercentage : outputWheel.headphonePercentage;
}

juce::Slider& HomeVolumeReadouts::sliderOf (Readout r) noexcept
{
    return r == Readout::volume ? view.volumeSlider : view.outputSlider;
}

ClickableLabel& HomeVolumeReadouts::labelOf (Readout r) noexcept
{
    return r == Readout::volume ? view.volumeLevelLabel : view.outputLevelLabel;
}

//==============================================================================
void HomeVolumeReadouts::wire()
{
    volumeWheel.headphone = false;
    // The wheel's gain becomes a whole percentage, 0.42 giving 42; the second argument is unused
    // because setEndpointLevel derives the mute from the level.
    volumeWheel.applyVirtualDevice
        = [this] (float gain, bool) { return setEndpointLevel (Readout::volume, juce::roundToInt (gain * 100.0f)); };
    outputWheel.headphone = true;
    outputWheel.applyHeadphone
        = [this] (float gain, bool) { return setEndpointLevel (Readout::output, juce::roundToInt (gain * 100.0f)); };
    // The labels keep the addresses of these two members, so the bindings must stay where they
    // are.
    view.volumeLevelLabel.wheelVolume = &volumeWheel;
    view.outputLevelLabel.wheelVolume = &outputWheel;

    for (const auto r : { Readout::volume, Readout::output })
    {
        auto& label = labelOf (r);
        label.onMouseDown = [this, r] (const juce::MouseEvent&) { mouseDown (r); };
        label.onMouseDrag = [this, r] (const juce::MouseEvent& e)
        { drag (r, juce::roundToInt (e.getDistanceFromDragStartY()), e.mods); };
        label.onMouseUp = [this, r] (const juce::MouseEvent& e) { mouseUp (r, e.mods); };
        label.onDoubleClick = [this, r] (const juce::MouseEvent& e) { doubleClick (r, e.mods); };
        // Runs for a user's edit; the setText calls in this class suppress notifications, so they
        // do not come back here.
        label.onTextChange = [this, r] { typed (r, labelOf (r).getText()); };
    }

    wireSliders();
}

void HomeVolumeReadouts::wireSliders()
{
    auto& tree = view.tree;

    view.volumeSlider.setRange (0.0, 100.0, 1.0);
    // Runs for changes that notify. An endpoint's own change moves the slider silently, so it is
    // not written back to the endpoint.
    view.volumeSlider.onValueChange = [this, &tree]
    {
        const auto value = view.volumeSlider.getValue();
        volumeWheel.virtualDevicePercentage = (int) value;
        const auto gain = (float) (value / 100.0);

        if (services.virtualDevice.setGain)
            services.virtualDevice.setGain (tree, gain);

        // The engine undoes the virtual device's volume with this factor.
        tree.setProperty (K::SliderGainInverse, VolumeRule::sliderGainInverse (gain), nullptr);
    };

    view.outputSlider.onValueChange = [this, &tree]
    {
        const auto value = view.outputSlider.getValue();
        outputWheel.headphonePercentage = (int) value;
        const auto gain = (float) (value / 100.0);

        if (services.output.setGain)
            services.output.setGain (tree, gain);

        // A level of exactly 0 mutes the endpoint, and every other value unmutes it.
        if (services.output.setMuted)
            services.output.setMuted (tree, gain == 0.0f);
    };
}

// A gain that cannot be read counts as 0, and the fraction is cut off: 0.459 gives 45. Without a
// getGain function the stored percentage stays.
void HomeVolumeReadouts::refreshWheelStart()
{
    if (services.virtualDevice.getGain)
        volumeWheel.virtualDevicePercentage
            = (int) (services.virtualDevice.getGain (view.tree).value_or (0.0f) * 100.0f);
}

//==============================================================================
void HomeVolumeReadouts::watch (Readout r)
{
    auto& watcher = r == Readout::volume ? virtualDeviceWatcher : outputWatcher;
    const auto id
        = view.tree.getProperty (r == Readout::volume ? K::TEMP_VACoutputID : K::TEMP_currOutputID).toString();

    if (watcher != nullptr)
        watcher->removeAllChangeListeners();

    // The old watcher is destroyed before the new one is requested, so a readout does not own two
    // at once.
    watcher.reset();

    if (services.watchEndpoint)
    {
        watcher = services.watchEndpoint (id);

        if (watcher != nullptr)
            watcher->addChangeListener (this);
    }

    // When a watcher was made, this shows its endpoint's state at once instead of waiting for the
    // first notification.
    changeListenerCallback (watcher.get());
}

void HomeVolumeReadouts::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Before any watcher exists, the start-up refresh asks with no source:
    // that stands for the virtual device.
    const bool isVirtual = source == virtualDeviceWatcher.get() || source == nullptr;
    // The null test matters: without it, a null source would also match an output watcher that
    // does not exist yet.
    const bool isOutput = source != nullptr && source == outputWatcher.get();

    if (! isVirtual && ! isOutput)
        return;

    const auto r = isVirtual ? Readout::volume : Readout::output;

    // An unreadable gain leaves the slider in place, while the text is still refreshed below for
    // the mute state.
    if (auto& endpoint = endpointOf (r); endpoint.getGain)
        if (const auto gain = endpoint.getGain (view.tree))
            sliderOf (r).setValue (*gain * 100.0, juce::dontSendNotification);

    updateReadout (r);
}

// The number comes from the slider, so the slider has to be set first. While muted the text is "X"
// and the slider keeps its level.
void HomeVolumeReadouts::updateReadout (Readout r)
{
    auto& endpoint = endpointOf (r);
    const bool muted = endpoint.isMuted && endpoint.isMuted (view.tree);
    labelOf (r).setText (muted ? juce::String ("X") : juce::String (sliderOf (r).getValue()),
                         juce::dontSendNotification);
}

// Both writes are tried even if the first fails, and a missing function counts as failure. 35
// writes gain 0.35 and unmutes; 0 writes gain 0 and mutes.
bool HomeVolumeReadouts::setEndpointLevel (Readout r, int percent)
{
    auto& endpoint = endpointOf (r);
    const bool gainSet = endpoint.setGain && endpoint.setGain (view.tree, (float) percent / 100.0f);
    const bool muteSet = endpoint.setMuted && endpoint.setMuted (view.tree, percent == 0);
    return gainSet && muteSet;
}

//==============================================================================
void HomeVolumeReadouts::mouseDown (Readout r)
{
    auto& endpoint = endpointOf (r);

    if (endpoint.getGain)
        percentOf (r) = (int) (endpoint.getGain (view.tree).value_or (0.0f) * 100.0f);
}

// With 40 stored at mouse down, 15 px upward is a distance of -15 and gives 55, while 60 px
// downward is held at 0. The flags must equal the left button alone, so a drag with Shift or Ctrl
// held does nothing.
void HomeVolumeReadouts::drag (Readout r, int dragDistanceY, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    // Measured from the value at mouse down: upward raises the level.
    setEndpointLevel (r, juce::jlimit (0, 100, percentOf (r) - dragDistanceY));
}

// A right click toggles the mute without writing a level. JUCE still reports the released button
// in the modifiers of a mouse-up.
void HomeVolumeReadouts::mouseUp (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::rightButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted)
        endpoint.setMuted (view.tree, ! endpoint.isMuted (view.tree));
}

// Only lifts a mute; on an endpoint that is not muted it does nothing.
void HomeVolumeReadouts::doubleClick (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted && endpoint.isMuted (view.tree))
        endpoint.setMuted (view.tree, false);
}

void HomeVolumeReadouts::typed (Readout r, const juce::String& text)
{
    // "X" is the readout's own mute mark, so closing the editor on it unchanged is not a level.
    if (text == "X")
        return;

    // Only a whole number is a level: anything else puts the readout back.
    const auto trimmed = text.trim();

    // The minus sign is dropped for the digit check only: "-5" passes and is held to 0, while
    // "12.5" restores the readout.
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
    {
        updateReadout (r);
        return;
    }

    // Clamped as a 64-bit number before the cast to int, so "250" becomes 100 and 3000000000 does
    // not wrap.
    const auto value = (int) juce::jlimit<juce::int64> (0, 100, trimmed.getLargeIntValue());
    labelOf (r).setText (juce::String (value), juce::dontSendNotification);
    setEndpointLevel (r, value);
}

} // namespace ambiro
