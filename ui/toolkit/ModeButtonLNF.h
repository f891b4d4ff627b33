#pragma once

#include "ui/toolkit/IconGlyphs.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace ambiro
{

/** The listening modes, each with its own glyph. */
enum class ListeningModeIcon
{
    closeCombat,
    ambiro,
    awaken,
};

/** The home screen's round listening-mode button: a disc with a ring and the
    mode's glyph, in one of four pictures by state (normal, hovered, chosen,
    disabled). Both themes' pictures are kept; the theme picks the set in
    use. No caption. Message thread only.
*/
class QuenorModeButtonRoundLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** Makes theme 0's or 1's pictures the ones in use; other values, and the theme already in use, change nothing. */
    void applyTheme (int theme);
    void followTheme (int theme) override { applyTheme (theme); }

    const juce::Drawable* normalIcon = nullptr;
    const juce::Drawable* overIcon = nullptr;
    const juce::Drawable* onIcon = nullptr;
    const juce::Drawable* disabledIcon = nullptr;

protected:
    explicit QuenorModeButtonRoundLNF (ListeningModeIcon);

private:
    struct IconSet
    {
        std::unique_ptr<juce::Drawable> normal, over, on, disabled;
    };

    std::array<IconSet, 2> sets;
    int themeInUse = -1;
};

class QuenorModeCloseCombatButtonRoundLNF final : public QuenorModeButtonRoundLNF
{
public:
    QuenorModeCloseCombatButtonRoundLNF();
};

class QuenorModeAmbiroButtonRoundLNF final : public QuenorModeButtonRoundLNF
{
public:
    QuenorModeAmbiroButtonRoundLNF();
};

class QuenorModeAwakenButtonRoundLNF final : public QuenorModeButtonRoundLNF
{
public:
    QuenorModeAwakenButtonRoundLNF();
};

/** The Sonar window's mode button: a translucent black disc and ring with
    the mode's glyph in white, drawn whole into the button at `opacity`
    whatever its state. The picture is made on the first draw. Message thread only.
*/
class ModeButtonRingLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** The state key SonarWindowTransparency's value, written by the Sonar view. */
    float opacity = 1.0f;

protected:
    explicit ModeButtonRingLNF (ListeningModeIcon);

private:
    const ListeningModeIcon mode;
    std::unique_ptr<juce::Drawable> picture;
};

class ModeCloseCombatButtonRingLNF final : public ModeButtonRingLNF
{
public:
    ModeCloseCombatButtonRingLNF();
};

class ModeAmbiroButtonRingLNF final : public ModeButtonRingLNF
{
public:
    ModeAmbiroButtonRingLNF();
};

class ModeAwakenButtonRingLNF final : public ModeButtonRingLNF
{
public:
    ModeAwakenButtonRingLNF();
};

/** The process-wide instances, made on first use. Message thread. */
QuenorModeCloseCombatButtonRoundLNF* getQuenorModeCloseCombatButtonRoundLNF();
QuenorModeAmbiroButtonRoundLNF* getQuenorModeAmbiroButtonRoundLNF();
QuenorModeAwakenButtonRoundLNF* getQuenorModeAwakenButtonRoundLNF();
ModeCloseCombatButtonRingLNF* getModeCloseCombatButtonRingLNF();
ModeAmbiroButtonRingLNF* getModeAmbiroButtonRingLNF();
ModeAwakenButtonRingLNF* getModeAwakenButtonRingLNF();

} // namespace ambiro
