#pragma once

#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** A button drawn as one picture scaled into it (centred, proportions kept):
    pressed, inset by a quarter pixel at 60 % opacity; hovered at 80 %;
    otherwise opaque. No caption. Message thread only.
*/
class QuenorPictureButtonLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

protected:
    QuenorPictureButtonLNF() = default;

    /** The picture to draw now, or null to draw nothing. */
    virtual const juce::Drawable* getPicture() const = 0;
};

/** The product's logo as a button. The logo belongs to the skin, which
    points logoSource at it (and may swap it); without one nothing is drawn.
*/
class QuenorLogoButtonLNF final : public QuenorPictureButtonLNF
{
public:
    LookDrawing::DrawableSource logoSource;

private:
    const juce::Drawable* getPicture() const override { return LookDrawing::fetch (logoSource); }
};

/** The home screen's settings gear, a picture of the skin's (see QuenorLogoButtonLNF). */
class QuenorSettingsButtonLNF final : public QuenorPictureButtonLNF
{
public:
    LookDrawing::DrawableSource gearSource;

private:
    const juce::Drawable* getPicture() const override { return LookDrawing::fetch (gearSource); }
};

/** The button that opens the Sonar window: a white Sonar mark, drawn only
    while the stored theme is 0 or 1.
*/
class QuenorSonarButtonLNF final
    : public QuenorPictureButtonLNF
    , public ThemeFollower
{
public:
    QuenorSonarButtonLNF();

    void followTheme (int newTheme) override { theme = newTheme; }

    std::unique_ptr<juce::Drawable> icon;
    /** The theme applyQuenorTheme stored last, whatever its value. */
    int theme = 0;

private:
    const juce::Drawable* getPicture() const override;
};

/** The round help button of the settings pages: a question mark on a disc,
    with an accent ring while hovered or pressed. The support and small help
    looks are variants of it. Message thread only.
*/
class QuenorHelpButtonLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    QuenorHelpButtonLNF();

    /** The theme's icon and, for 0 or 1, the accent ring; the small help keeps both. */
    void followTheme (int theme) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** Makes the theme's icon (0 or 1) the one in use; other values change nothing. */
    void applyTheme (int theme);

    const juce::Drawable* getIcon() const { return icon; }

    juce::Colour accentColour;

protected:
    enum class Variant
    {
        help,
        smallHelp,
        support,
    };

    explicit QuenorHelpButtonLNF (Variant);

private:
    const Variant variant;
    std::unique_ptr<juce::Drawable> iconTheme0, iconTheme1;
    const juce::Drawable* icon = nullptr;
};

/** The small help button of the head-tracking settings page: a thin ring
    always, dimmer while hovered. Keeps its light-theme icon.
*/
class QuenorHelpButtonSmallLNF final : public QuenorHelpButtonLNF
{
public:
    QuenorHelpButtonSmallLNF();
};

/** The support button: an envelope; pressed, the icon dims to 60 %. */
class QuenorSupportButtonLNF final : public QuenorHelpButtonLNF
{
public:
    QuenorSupportButtonLNF();
};

/** The process-wide instances, made on first use. Message thread. */
QuenorLogoButtonLNF* getQuenorLogoButtonLNF();
QuenorSonarButtonLNF* getQuenorSonarButtonLNF();
/** Made by the home screen's view. */
QuenorSettingsButtonLNF* getQuenorSettingsButtonLNF();
QuenorHelpButtonLNF* getQuenorHelpButtonLNF();
QuenorHelpButtonSmallLNF* getQuenorHelpButtonSmallLNF();
QuenorSupportButtonLNF* getQuenorSupportButtonLNF();

/** The white Sonar mark, also for the driver skin's Sonar button. */
std::unique_ptr<juce::Drawable> createSonarIcon();

} // namespace ambiro
