/*
 * Draws a picture button whose mouse state picks a box and a grey factor, with picture and frame
 * sharing that box.
 */
#include "ui/toolkit/HelpSubmitImageButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorPalette.h"

#include <BinaryData.h>

namespace ambiro
{

void HelpSubmitImageButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Parsed once and kept for later draws; if parsing gives null, the next draw tries again.
    if (picture == nullptr)
        picture = juce::Drawable::createFromImageData (BinaryData::help_submit_svg,
                                                       (size_t) BinaryData::help_submit_svgSize);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    auto box = LookDrawing::nonNegative (0.0f, 0.0f, w, h);
    float factor = 1.0f;

    // Pressed is tested first, because a pressed button is usually hovered as well. A 40 by 20
    // button then draws into 38 by 18.
    if (shouldDrawButtonAsDown)
    {
        box = LookDrawing::nonNegative (1.0f, 1.0f, w - 2.0f, h - 2.0f);
        factor = 0.625f;
    }
    else if (shouldDrawButtonAsHighlighted && ! button.getToggleState())
    {
        factor = 0.71428573f;
    }

    LookDrawing::drawWithin (g, picture.get(), box, juce::RectanglePlacement::stretchToFit, 1.0f);

    // A button with no area left after the inset gets no frame.
    if (! box.isEmpty())
    {
        g.setColour (QuenorPalette::scaledChannels (QuenorPalette::white, factor));
        g.drawRect (box, 1.0f);
    }
}

// Callers share this one object and must not delete it.
HelpSubmitImageButtonLNF* getHelpSubmitImageButtonLNF()
{
    return &LookAndFeelSingletons::get<HelpSubmitImageButtonLNF>();
}

} // namespace ambiro
