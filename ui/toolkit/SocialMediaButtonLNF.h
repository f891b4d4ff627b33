#pragma once

#include "ui/toolkit/IconGlyphs.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** A social network's button on the home screen: the network's white mark
    fitted into the button (centred, proportions kept); pressed, inset by a
    quarter pixel at 60 % opacity; hovered at 80 %. No caption. The driver
    skin's family; its Sonar button draws the same way. Message thread only.
*/
class SocialMediaButtonBaseLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    std::unique_ptr<juce::Drawable> icon;

protected:
    SocialMediaButtonBaseLNF() = default;
    explicit SocialMediaButtonBaseLNF (IconGlyph);
};

struct DiscordButtonLNF final : SocialMediaButtonBaseLNF
{
    DiscordButtonLNF();
};
struct TwitterButtonLNF final : SocialMediaButtonBaseLNF
{
    TwitterButtonLNF();
};
struct InstagramButtonLNF final : SocialMediaButtonBaseLNF
{
    InstagramButtonLNF();
};
struct FacebookButtonLNF final : SocialMediaButtonBaseLNF
{
    FacebookButtonLNF();
};
struct TwitchButtonLNF final : SocialMediaButtonBaseLNF
{
    TwitchButtonLNF();
};

/** The skin Quenor's family: as the driver skin's, drawn only while the
    stored theme is 0 or 1.
*/
class QuenorSocialMediaButtonBaseLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    void followTheme (int newTheme) override { theme = newTheme; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    std::unique_ptr<juce::Drawable> icon;
    /** The theme applyQuenorTheme stored last, whatever its value. */
    int theme = 0;

protected:
    explicit QuenorSocialMediaButtonBaseLNF (IconGlyph);
};

struct QuenorDiscordButtonLNF final : QuenorSocialMediaButtonBaseLNF
{
    QuenorDiscordButtonLNF();
};
struct QuenorTwitterButtonLNF final : QuenorSocialMediaButtonBaseLNF
{
    QuenorTwitterButtonLNF();
};
struct QuenorInstagramButtonLNF final : QuenorSocialMediaButtonBaseLNF
{
    QuenorInstagramButtonLNF();
};
struct QuenorFacebookButtonLNF final : QuenorSocialMediaButtonBaseLNF
{
    QuenorFacebookButtonLNF();
};
struct QuenorTwitchButtonLNF final : QuenorSocialMediaButtonBaseLNF
{
    QuenorTwitchButtonLNF();
};

/** The process-wide instances, made on first use. Message thread. */
DiscordButtonLNF* getDiscordButtonLNF();
TwitterButtonLNF* getTwitterButtonLNF();
InstagramButtonLNF* getInstagramButtonLNF();
FacebookButtonLNF* getFacebookButtonLNF();
TwitchButtonLNF* getTwitchButtonLNF();
QuenorDiscordButtonLNF* getQuenorDiscordButtonLNF();
QuenorTwitterButtonLNF* getQuenorTwitterButtonLNF();
QuenorInstagramButtonLNF* getQuenorInstagramButtonLNF();
QuenorFacebookButtonLNF* getQuenorFacebookButtonLNF();
QuenorTwitchButtonLNF* getQuenorTwitchButtonLNF();

} // namespace ambiro
