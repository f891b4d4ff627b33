#pragma once

#include "ui/settings/SettingsSonarView.h"

namespace ambiro
{

/** The Accessibility page's controller: the Sonar Map and ribbon switches,
    the sensitivity and transparency sliders (each showing the stored value
    inverted within its range), the Sonar window's size, the ribbon's
    colour, and the ribbon's screen edge, which also places the ribbon and
    the Sonar window on the display that holds the main window.

    Tree writes happen on the message thread; so does all of this.
*/
class SettingsSonarViewCon
    : public SettingsSonarView
    , public juce::ValueTree::Listener
{
public:
    struct Services : SettingsPageServices
    {
        /** The user area of the display holding a point (or the nearest one). */
        std::function<juce::Rectangle<int> (juce::Point<int>)> getUserAreaFor;

        /** The user areas of every display. */
        std::function<juce::Array<juce::Rectangle<int>>()> getUserAreas;

        /** The command manager, the browser and the framework's display list. */
        static Services makeDefault();
    };

    explicit SettingsSonarViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~SettingsSonarViewCon() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void visibilityChanged() override;

    /** Edge 0 top, 1 right, 2 bottom, 3 left. */
    void setEdgePanelLocation (int edge);
    void setEdgePanelColor (int index);
    void setSonarWindowSize (int size);

    /** The figure a slider shows for a slider value (1 to 100). */
    static int getSensitivityFigure (double sliderValue);
    static int getTransparencyFigure (double sliderValue);

    /** The stored value for a slider value and back: (start + end) - value, in single precision. */
    static double invertWithinRange (const juce::Slider& slider, double value);

protected:
    Services services;

private:
    void applyEdgePanelShow();
    void applyEnableSonar();
    void showSliderValue (juce::Slider& slider, juce::Label& figure, const juce::Identifier& key, bool sensitivity);
    void initialiseRadioGroups();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSonarViewCon)
};

} // namespace ambiro
