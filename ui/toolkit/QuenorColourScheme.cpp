#include "ui/toolkit/QuenorColourScheme.h"

#include "ui/toolkit/QuenorPalette.h"

#include <array>

namespace ambiro
{
namespace
{
using namespace QuenorPalette;

const juce::Colour none = transparentBlack;

/** A caption in the colour, fainter while pressed, black on a toggled-on or disabled pill. */
StateColours captionIn (juce::Colour colour)
{
    return { colour, colour, pressedVariant (colour), black, black };
}

/** An outline shown under the mouse and, fainter, while pressed; `normal` and `idle` elsewhere. */
StateColours hoverOutline (juce::Colour colour, juce::Colour normal = none, juce::Colour idle = none)
{
    return { normal, colour, pressedVariant (colour), idle, idle };
}

/** A fill by state: the pressed one as given, the over one as the normal one. */
StateColours fills (juce::Colour normal, juce::Colour down, juce::Colour on, juce::Colour disabled)
{
    return { normal, normal, down, on, disabled };
}

ButtonColours withDisabledFill (ButtonColours colours, juce::Colour disabled)
{
    colours.fill.disabled = disabled;
    return colours;
}

// The named rows the two themes share out. The back button swaps the
// secondary's two forms; the store buttons share their amber pill.
const ButtonColours accentOnBlack { fills (black, black, accent, grey3B), captionIn (accent), hoverOutline (accent) };
const ButtonColours accentOnGrey { fills (grey3B, pressedVariant (grey3B), accent, grey3B), captionIn (accent),
                                   hoverOutline (accent) };
const ButtonColours primaryRow { fills (grey3B, pressedVariant (grey3B), accent, disabledVariant (white)),
                                 captionIn (accent), hoverOutline (accent) };
const ButtonColours setupPrimaryRow { fills (accent, pressedVariant (accent), accent, grey43),
                                      { black, black, black, black, black },
                                      hoverOutline (accent) };
const ButtonColours amberOnBlack { fills (black, black, amber, grey3B), captionIn (amber), hoverOutline (amber) };
// Dark amber secondary: grey fills, and the accent (not amber) when toggled on.
const ButtonColours amberOnGrey { fills (grey3B, pressedVariant (grey3B), accent, grey3B), captionIn (amber),
                                  hoverOutline (amber) };
const ButtonColours storeOnGrey { fills (grey3B, pressedVariant (grey3B), amber, grey67), captionIn (amber),
                                  hoverOutline (amber, pressedVariant (amber)) };
const ButtonColours storeOnBlack { fills (black, pressedVariant (black), amber, grey67), captionIn (amber),
                                   hoverOutline (amber, pressedVariant (amber)) };
// The settings store button shows its outline in the dark theme only under the mouse.
const ButtonColours storeOnBlackBare { storeOnBlack.fill, storeOnBlack.text, hoverOutline (amber) };
const ButtonColours inAppMessageRow { storeOnGrey.fill, storeOnGrey.text,
                                      hoverOutline (amber, transparentWhite, transparentWhite) };
const ButtonColours textEntryRow { fills (black, black, black, black),
                                   captionIn (greyAF),
                                   { grey3B, grey68, pressedVariant (grey3B), none, none } };

using Table = std::array<ButtonColours, numButtonRoles>;

// One row a role, in ButtonRole order: primary, setupPrimary, secondary,
// amberSecondary, back, webStore, setupWebStore, inAppMessage, textEntry, radio.
const Table lightButtons {
    primaryRow,  setupPrimaryRow, accentOnBlack,   amberOnBlack, accentOnGrey,
    storeOnGrey, storeOnGrey,     inAppMessageRow, textEntryRow, withDisabledFill (accentOnBlack, grey67)
};

const Table darkButtons { primaryRow,       setupPrimaryRow, accentOnGrey,    amberOnGrey,  accentOnBlack,
                          storeOnBlackBare, storeOnBlack,    inAppMessageRow, textEntryRow, accentOnGrey };
} // namespace

const ButtonColours* findButtonColours (ButtonRole role, int theme)
{
    const auto index = (size_t) role;
    jassert (index < (size_t) numButtonRoles);

    if (theme == 0)
        return &lightButtons[index];
    if (theme == 1)
        return &darkButtons[index];
    return nullptr;
}

} // namespace ambiro
