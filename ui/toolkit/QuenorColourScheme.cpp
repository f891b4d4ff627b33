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

//==============================================================================
// The other families' rows.
const SwitchColours mainSwitch { black, accent, accent, teal, accent, white, white };
const SwitchColours rightSwitch { black, accent, white, teal, accent, white, white };
const SwitchColours headTrackingSwitch { none, none, none, none, none, none, white };
const std::array<SwitchColours, numSwitchRoles> switches { mainSwitch, rightSwitch, headTrackingSwitch };

const SliderColours levelSlider { teal, none, accent, none, white };
const SliderColours settingsSlider { teal, accent, grey22, accent, white };
const std::array<SliderColours, numSliderRoles> sliders { levelSlider, settingsSlider };

/** A combo's colours with the text in the colour: accent arrows, a fainter accent outline on the menu. */
ComboColours comboWithText (juce::Colour text)
{
    return { text,
             accent,
             accentHover,
             grey1A,
             pressedVariant (accent),
             white,
             pressedVariant (accent),
             disabledVariant (accent) };
}

using ComboTable = std::array<ComboColours, numComboRoles>;
const ComboTable lightCombos { comboWithText (greyAF), comboWithText (white), comboWithText (accent) };
const ComboTable darkCombos { comboWithText (white), comboWithText (white), comboWithText (accent) };

const MenuColours editorMenu { grey1A, accent, accent, white };

using LinkTable = std::array<LinkColours, numLinkRoles>;
const LinkTable lightLinks { LinkColours { accent, none }, LinkColours { white, none }, LinkColours { white, accent } };
const LinkTable darkLinks { LinkColours { accent, none }, LinkColours { white, none }, LinkColours { greyAF, accent } };

// The mode buttons: a dim accent ring and glyph, the accent under the mouse and when on.
const IconColours dimRing { black, modeAccent, modeAccent };
const ModeColours lightModes { dimRing, { black, modeAccent, accent }, { black, accent, accent }, dimRing, 0.25f };
const ModeColours darkModes { dimRing,
                              { black, modeAccent, accent },
                              { teal, accent, accent },
                              { black, grey66, grey66 },
                              1.0f };

const TitleBarColours titleBar { white };

// The help disc is grey on the light pages and black on the dark ones.
const AlertColours lightAlerts { white, white, accent, accent, grey3B, accent };
const AlertColours darkAlerts { white, white, accent, accent, black, accent };

// The edge panel's sets, in EdgePanelColor order: a body colour (the blue one
// a different blue on top) with black or white marks.
const juce::Colour panelGrey { 0xff495d67 }, panelOrange { 0xffff6700 }, panelYellow { 0xffffe321 },
    panelGreen { 0xff008000 }, panelBlue { 0xff1d9fdd }, panelBlueOnTop { 0xff00a1e2 }, panelPurple { 0xff662c96 };

EdgePanelColours panelIn (juce::Colour body, juce::Colour marks)
{
    return { body, body, marks };
}

const std::array<EdgePanelColours, numEdgePanelColourSets> edgePanelSets {
    panelIn (white, black),       panelIn (black, white),       panelIn (panelGrey, white),
    panelIn (red, white),         panelIn (panelOrange, white), panelIn (panelYellow, black),
    panelIn (panelGreen, white),  panelIn (accent, black),      EdgePanelColours { panelBlue, panelBlueOnTop, white },
    panelIn (panelPurple, white),
};

/** The row of the theme: the light or the dark one, null for other values. */
template <typename Row>
const Row* byTheme (const Row& light, const Row& dark, int theme)
{
    return theme == 0 ? &light : theme == 1 ? &dark : nullptr;
}

template <typename Row, size_t size, typename Role>
const Row* rowOf (const std::array<Row, size>& light, const std::array<Row, size>& dark, Role role, int theme)
{
    const auto index = (size_t) role;
    jassert (index < size);
    return byTheme (light[index], dark[index], theme);
}
} // namespace

const ButtonColours* findButtonColours (ButtonRole role, int theme)
{
    return rowOf (lightButtons, darkButtons, role, theme);
}

const SwitchColours* findSwitchColours (SwitchRole role, int theme)
{
    return rowOf (switches, switches, role, theme);
}

const SliderColours* findSliderColours (SliderRole role, int theme)
{
    return rowOf (sliders, sliders, role, theme);
}

const ComboColours* findComboColours (ComboRole role, int theme)
{
    return rowOf (lightCombos, darkCombos, role, theme);
}

const MenuColours* findMenuColours (int theme)
{
    return byTheme (editorMenu, editorMenu, theme);
}

const LinkColours* findLinkColours (LinkRole role, int theme)
{
    return rowOf (lightLinks, darkLinks, role, theme);
}

const ModeColours* findModeColours (int theme)
{
    return byTheme (lightModes, darkModes, theme);
}

const TitleBarColours* findTitleBarColours (int theme)
{
    return byTheme (titleBar, titleBar, theme);
}

const AlertColours* findAlertColours (int theme)
{
    return byTheme (lightAlerts, darkAlerts, theme);
}

const EdgePanelColours* findEdgePanelColours (int colourSet)
{
    return juce::isPositiveAndBelow (colourSet, numEdgePanelColourSets) ? &edgePanelSets[(size_t) colourSet] : nullptr;
}

} // namespace ambiro
