#pragma once

#include "ui/toolkit/QuenorCameraInfoLine.h"
#include "ui/toolkit/QuenorSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** What the skin's two camera screens (the head-tracking settings page and
    set-up step) share: the screen's controller with the skin's view base,
    the 620 x 617 size, a restyle whenever the camera's display changes, and
    the frame round the line shown in the preview's place. The screens live
    above the toolkit, so the controller comes in as a parameter; it has a
    DisplayState with streamFailed, getDisplayState(), a CameraPicker named
    camera and a virtual displayChanged(). Message thread only.
*/
template <typename Controller>
class QuenorCameraPage
    : public Controller
    , public QuenorViewBase
{
public:
    QuenorCameraPage (juce::ValueTree tree, typename Controller::Services services, juce::Rectangle<float> frame)
        : Controller (std::move (tree), std::move (services)), infoFrame (frame)
    {
    }

    juce::Rectangle<int> getPreferredBounds() const override { return { 620, 617 }; }

    /** The frame drawn round the info line, or empty when none is drawn. */
    juce::Rectangle<float> getInfoOutline() const
    {
        return getQuenorCameraInfoOutline (
            getInfoLine(), this->getDisplayState() == Controller::DisplayState::streamFailed, infoFrame);
    }

protected:
    /** The line shown in the preview's place. */
    virtual const juce::TextEditor& getInfoLine() const = 0;

    /** Restyles the info line for the new state and lays the screen out again. */
    void displayChanged() override { this->updateLocalisedTexts(); }

    void paintInfoOutline (juce::Graphics& g) const
    {
        paintQuenorCameraInfoOutline (g, getInfoOutline(), this->camera.isVirtualCameraSelected(),
                                      getInfoLine().getAlpha());
    }

private:
    const juce::Rectangle<float> infoFrame;
};

} // namespace ambiro
