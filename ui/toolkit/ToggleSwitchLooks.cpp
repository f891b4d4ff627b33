/*
 * Paints three kinds of toggle button: a picture with two captions, a caption above a sliding
 * pill, and a caption to the left of one. The pill looks work out their layout in
 * drawButtonBackground and hand a rectangle to drawSwitch, which sets the body from it and calls
 * the shared drawSwitchBody with the look's own colours. Each constructor starts from the theme 1
 * row, and later themes arrive through followTheme. The looks are shared instances, so toggle and
 * hover state come from the button at each paint.
 */
#include "ui/toolkit/ToggleSwitchLooks.h"

#include "core/Localisation.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"

namespace ambiro
{
namespace
{
bool isDisabled (const juce::Button& button)
{
    const auto* parent = button.getParentComponent();
    return ! button.isEnabled() || (parent != nullptr && ! parent->isEnabled());
}

bool isOverOrDown (const juce::Button& button)
{
    // The pill looks ignore the hover and pressed flags of drawButtonBackground, so the state is
    // read from the button; hover and press count alike.
    return button.getState() != juce::Button::buttonNormal;
}

/** The knob's place: the animation's position for an animated switch, else the state. */
float getKnobPosition (const juce::Button& button)
{
    // An animated switch may be between its ends, while the track and knob colours follow the
    // toggle state at once.
    if (auto* animated = dynamic_cast<const AnimatedTextButton*> (&button))
        return animated->getKnobPosition();

    return button.getToggleState() ? 1.0f : 0.0f;
}

/** The body (a pill), its outline and the knob inside it. */
void drawSwitchBody (juce::Graphics& g, juce::Rectangle<float> body, const juce::Button& button,
                     const SwitchLookColours& colours)
{
    const auto on = button.getToggleState();
    const auto corner = body.getHeight() * 0.5f;

    auto track = on ? colours.trackOnColour : colours.trackOffColour;
    // Only the track darkens, to about 10/11 of each channel: 220 becomes about 200.
    if (isOverOrDown (button))
        track = QuenorPalette::scaledChannels (track, 0.9090909f);

    g.setColour (track);
    g.fillRoundedRectangle (body, corner);
    g.setColour (on ? colours.outlineOnColour : colours.outlineOffColour);
    g.drawRoundedRectangle (body, corner, colours.outlineThickness);

    // The knob keeps 3 pixels clear of the body's edges. A 48 by 18 body gives travel 42 and a
    // knob of 12, so the knob's left edge slides 30 pixels, from 3 to 33, and its right edge ends
    // at 45.
    const auto travel = juce::jmax (0.0f, body.getWidth() - 6.0f);
    const auto knobHeight = juce::jmax (0.0f, body.getHeight() - 6.0f);
    const auto knob = juce::jmin (travel, knobHeight);
    g.setColour (on ? colours.knobOnColour : colours.knobOffColour);
    g.fillEllipse (body.getX() + 3.0f + (travel - knob) * getKnobPosition (button), body.getY() + 3.0f, knob,
                   knobHeight);
}
} // namespace

//==============================================================================
QuenorHeadTrackingButtonLNF::QuenorHeadTrackingButtonLNF (const juce::ValueTree& t) : tree (t)
{
    applyQuenorHeadTrackingButtonThemeColours (*this, 1);
}

void QuenorHeadTrackingButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool isMouseOverButton, bool isButtonDown)
{
    // The first matching state wins.
    const auto on = button.getToggleState();
    const auto [picture, opacity] = [&]() -> std::pair<QuenorSkinDrawable, float>
    {
        using D = QuenorSkinDrawable;
        // The mouse can count as over the button during a press, so the press is tested first; it
        // shows the on picture whatever the toggle state.
        if (isButtonDown)
            return { D::skinHeadTrackingOnImage, 0.4f };
        if (isMouseOverButton)
            return on ? std::pair { D::skinHeadTrackingOnImage, 0.8f }
                      : std::pair { D::skinHeadTrackingOffImage, 0.6f };
        // A switch that is on but disabled looks just like one that is off.
        if (! on || isDisabled (button))
            return { D::skinHeadTrackingOffImage, 0.8f };
        return { D::skinHeadTrackingOnImage, 1.0f };
    }();

    if (auto* drawable = getQuenorSkinDrawable (picture))
        drawable->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred, opacity);

    const auto width = button.getWidth();
    // The captions stack up from 3 pixels above the bottom. At height 100 the lower one takes 82
    // to 97 and the upper one, after a gap of 2, 65 to 80; at height 20 the upper one's box is 0
    // high.
    const auto h = juce::jmax (0, button.getHeight() - 3);
    const auto b = juce::jmin (h, 15);
    const auto r = juce::jmax (0, (h - b) - 2);
    const auto b2 = juce::jmin (r, 15);

    g.setColour (captionColour);

    // The label is read at each paint, so one that is set must still exist then; null just drops
    // the caption.
    if (lowerCaptionLabel != nullptr)
    {
        g.setFont (getQuenorRegularFont (18.0f, 1));
        g.drawText (toUpperCaseWithAccents (lowerCaptionLabel->getText()), 0, h - b, width, b,
                    juce::Justification::centred, false);
    }

    if (upperCaptionLabel != nullptr)
    {
        g.setFont (getQuenorBoldFont (12.0f, 1));
        g.drawText (toUpperCaseWithAccents (upperCaptionLabel->getText()), 0, r - b2, width, b2,
                    juce::Justification::centred, false);
    }
}

//==============================================================================
QuenorToggleSwitchMainLNF::QuenorToggleSwitchMainLNF (const juce::ValueTree& t) : tree (t)
{
    // The row for theme 1 must exist, as it is dereferenced here. This call also takes the caption
    // colour, which followTheme leaves alone.
    setSwitchColours (*findSwitchColours (SwitchRole::main, 1), true);
}

void QuenorToggleSwitchMainLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                      bool, bool)
{
    const auto w = (float) juce::jmax (0, button.getWidth() - 2);
    const auto h = (float) juce::jmax (0, button.getHeight() - 2);
    const auto caption = juce::jmin (h, 10.0f);

    g.setColour (captionColour);
    g.setFont (getQuenorBoldFont (16.0f, getFontLanguage (tree)));
    g.drawText (toUpperCaseWithAccents (button.getButtonText()), juce::Rectangle<float> (1.0f, 1.0f, w, caption),
                juce::Justification::centred, true);

    // Below the caption come a gap of up to 8 and a band of up to 24 with the pill centred in it.
    // At 100 by 60, w = 98 and h = 58, so the pill goes to x = 25, y = 2 + 8 + 10 + 1 = 21. The
    // pill's size does not shrink with the button.
    const auto rest = h - caption;
    const auto gap = juce::jmin (rest, 8.0f);
    drawSwitch (g, (w - 50.0f) * 0.5f + 1.0f, (juce::jmin (rest - gap, 24.0f) - 20.0f) * 0.5f + gap + caption + 1.0f,
                50.0f, 20.0f, button);
}

void QuenorToggleSwitchMainLNF::drawSwitch (juce::Graphics& g, float x, float y, float w, float h,
                                            juce::Button& button) const
{
    // The outline is stroked centred on the body's edge, so half its thickness of 2 lies outside;
    // the inset of 1 keeps it within the given rectangle.
    drawSwitchBody (g, { x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) }, button, *this);
}

//==============================================================================
QuenorBaseToggleSwitchRightLNF::QuenorBaseToggleSwitchRightLNF (const juce::ValueTree& t) : tree (t)
{
    applyQuenorToggleSwitchRightThemeColours (*this, 1);
}

void QuenorBaseToggleSwitchRightLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                           bool, bool)
{
    const auto w = juce::jmax (0, button.getWidth() - 2);
    const auto h = juce::jmax (0, button.getHeight() - 2);
    // At 202 by 40, w = 200 and s = 36: the caption gets 200 - 36 - 16 = 148 pixels from x = 1,
    // and the switch goes to x = 159, y = 9.
    const auto s = juce::jmin (w, 36);

    g.setColour (captionColour);
    g.setFont (captionFont);
    g.drawText (button.getButtonText(), 1, 1, (w - s) - juce::jmin (w - s, 16), h, juce::Justification::centred, true);

    drawSwitch (g, (float) (w + 1 - s) + (float) (s - 36) * 0.5f - 6.0f, (float) (h - 22) * 0.5f + 1.0f, 36.0f, 22.0f,
                button);
}

void QuenorBaseToggleSwitchRightLNF::drawSwitch (juce::Graphics& g, float x, float y, float w, float h,
                                                 juce::Button& button) const
{
    // The body is 10 wider than asked, 5 on each side: for x = 159 it runs from 154 to 200, clear
    // of a caption that ends at 149.
    drawSwitchBody (g, { x - 5.0f, y + 1.0f, w + 10.0f, juce::jmax (0.0f, h - 2.0f) }, button, *this);
}

QuenorPrimaryToggleSwitchRightLNF::QuenorPrimaryToggleSwitchRightLNF (const juce::ValueTree& t)
    : QuenorBaseToggleSwitchRightLNF (t)
{
    captionFont = getQuenorMediumFont (16.0f, 1);
}

QuenorSecondaryToggleSwitchRightLNF::QuenorSecondaryToggleSwitchRightLNF (const juce::ValueTree& t)
    : QuenorBaseToggleSwitchRightLNF (t)
{
    captionFont = getQuenorRegularFont (16.0f, 1);
}

//==============================================================================
void SwitchLookColours::setSwitchColours (const SwitchColours& row, bool withCaption)
{
    if (withCaption)
        captionColour = row.caption;

    trackOffColour = row.trackOff;
    outlineOffColour = row.outlineOff;
    knobOffColour = row.knobOff;
    trackOnColour = row.trackOn;
    outlineOnColour = row.outlineOn;
    knobOnColour = row.knobOn;
    outlineThickness = 2.0f;
}

void applyQuenorToggleSwitchMainThemeColours (QuenorToggleSwitchMainLNF& look, int theme)
{
    // False keeps the caption colour from the constructor, unlike the right-hand switches, whose
    // caption follows the theme.
    if (const auto* row = findSwitchColours (SwitchRole::main, theme))
        look.setSwitchColours (*row, false);
}

void applyQuenorToggleSwitchRightThemeColours (QuenorBaseToggleSwitchRightLNF& look, int theme)
{
    if (const auto* row = findSwitchColours (SwitchRole::right, theme))
        look.setSwitchColours (*row, true);
}

void applyQuenorHeadTrackingButtonThemeColours (QuenorHeadTrackingButtonLNF& look, int theme)
{
    // The rest of the row goes unused, as this look draws pictures instead of a pill.
    if (const auto* row = findSwitchColours (SwitchRole::headTracking, theme))
        look.captionColour = row->caption;
}

void QuenorHeadTrackingButtonLNF::followTheme (int theme)
{
    applyQuenorHeadTrackingButtonThemeColours (*this, theme);
}

void QuenorToggleSwitchMainLNF::followTheme (int theme)
{
    applyQuenorToggleSwitchMainThemeColours (*this, theme);
}

void QuenorBaseToggleSwitchRightLNF::followTheme (int theme)
{
    // Serves both final classes, since they differ only in caption font.
    applyQuenorToggleSwitchRightThemeColours (*this, theme);
}

//==============================================================================
QuenorHeadTrackingButtonLNF* getQuenorHeadTrackingButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorHeadTrackingButtonLNF> (tree);
}

QuenorToggleSwitchMainLNF* getQuenorToggleSwitchMainLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorToggleSwitchMainLNF> (tree);
}

QuenorPrimaryToggleSwitchRightLNF* getQuenorPrimaryToggleSwitchRightLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorPrimaryToggleSwitchRightLNF> (tree);
}

QuenorSecondaryToggleSwitchRightLNF* getQuenorSecondaryToggleSwitchRightLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorSecondaryToggleSwitchRightLNF> (tree);
}

} // namespace ambiro
