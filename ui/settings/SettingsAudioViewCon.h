#pragma once

#include "ui/settings/SettingsAudioView.h"

namespace ambiro
{

/** The audio page's controller: the detection switch (turning it off asks
    first), the layout buttons, the test sound with its live levels on the
    chosen layout's wheel, the distance slider within the loaded HRTF set's
    distances, the communication selector and the pre-gain slider. Follows
    the state tree; tree writes happen on the message thread, so does all
    of this.
*/
class SettingsAudioViewCon
    : public SettingsAudioView
    , public juce::ValueTree::Listener
{
public:
    struct Services : SettingsPageServices
    {
        /** Asks whether detection really goes off; answers later with true for "Yes, I'm sure". */
        std::function<void (juce::ValueTree, std::function<void (bool confirmed)>)> confirmDisableDetection;

        /** The command manager, the browser and an asynchronous alert with a "Learn More" link. */
        static Services makeDefault();
    };

    explicit SettingsAudioViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~SettingsAudioViewCon() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void visibilityChanged() override;

    void autoDetectClicked();
    void surroundConfigClicked (int channels);
    void updatePreGainLabels (int step);
    void updateDistanceLabels (int level);

    /** The confirmation of the default services: a modal alert shown asynchronously. */
    static void showDisableDetectionAlert (juce::ValueTree tree, std::function<void (bool)> answer);

protected:
    Services services;

private:
    void applyDetection (bool on);
    void applyMaxDistance();
    void showLevelsOnWheel();

    juce::Component::SafePointer<SettingsAudioViewCon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAudioViewCon)
};

} // namespace ambiro
