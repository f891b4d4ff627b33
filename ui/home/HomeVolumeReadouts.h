#pragma once

#include "ui/home/HomeServices.h"
#include "ui/toolkit/ClickableLabel.h"

namespace ambiro
{

class HomeView;

/** The two volume readouts and sliders of the home screen: the virtual
    device's and the headphones'. They follow the endpoints' own volume
    notifications, and turn drags, clicks, typing and the mouse wheel into
    endpoint writes.

    Message thread only.
*/
class HomeVolumeReadouts final : public juce::ChangeListener
{
public:
    HomeVolumeReadouts (HomeView& view, HomeServices& services);
    ~HomeVolumeReadouts() override;

    /** Connects the readouts' gestures and the sliders. */
    void wire();

    /** Follows the endpoint whose id the tree holds for the readout now. */
    void watch (HomeReadout);

    /** Takes the virtual device's volume as the start of the wheel's steps. */
    void refreshWheelStart();

    /** An endpoint's notification; null stands for the virtual device. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void mouseDown (HomeReadout);
    void drag (HomeReadout, int dragDistanceY, const juce::ModifierKeys&);
    void mouseUp (HomeReadout, const juce::ModifierKeys&);
    void doubleClick (HomeReadout, const juce::ModifierKeys&);
    void typed (HomeReadout, const juce::String& text);

    int getVolumePercent() const noexcept { return volumeWheel.virtualDevicePercentage; }
    int getOutputPercent() const noexcept { return outputWheel.headphonePercentage; }

private:
    void wireSliders();
    void updateReadout (HomeReadout);
    bool setEndpointLevel (HomeReadout, int percent);

    HomeEndpoint& endpointOf (HomeReadout) noexcept;
    int& percentOf (HomeReadout) noexcept;
    juce::Slider& sliderOf (HomeReadout) noexcept;
    ClickableLabel& labelOf (HomeReadout) noexcept;

    HomeView& view;
    HomeServices& services;
    std::unique_ptr<juce::ChangeBroadcaster> virtualDeviceWatcher, outputWatcher;

    /** The readouts' wheel steps, and the percentages the gestures start from. */
    WheelVolumeBinding volumeWheel, outputWheel;

    JUCE_DECLARE_NON_COPYABLE (HomeVolumeReadouts)
};

} // namespace ambiro
