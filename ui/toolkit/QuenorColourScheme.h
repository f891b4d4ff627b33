#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** One colour for each state a control is drawn in. */
struct StateColours
{
    juce::Colour normal, over, down, on, disabled;
};

/** What a push button draws: its fill, caption and outline, each by state.
    Hovering never changes a caption: text.over repeats text.normal.
*/
struct ButtonColours
{
    StateColours fill, text, outline;
};

/** The colour roles of the skin's push buttons, named after the looks that
    draw them. Each theme's table has one row a role.
*/
enum class ButtonRole
{
    primary,        // accent caption on grey (alert windows, the users page)
    setupPrimary,   // black caption on an accent pill (first-time setup, settings)
    secondary,      // accent caption on black (light) or grey (dark)
    amberSecondary, // the secondary with an amber caption
    back,           // the secondary's two fills, the other way round
    webStore,       // amber caption and outline (the settings pages' store buttons)
    setupWebStore,  // the same, outlined in both themes (first-time setup)
    inAppMessage,   // the in-app message's call to action
    textEntry,      // grey caption on black with a thin outline
    radio,          // the choice buttons of the Sonar and tutorials pages
};

inline constexpr int numButtonRoles = 10;

/** The role's colours in UITheme 0 (light) or 1 (dark), from that theme's
    table, in the manner of the framework's LookAndFeel_V4::ColourScheme;
    null for any other value, which the looks take as "leave the colours as
    they are". Constant tables: any thread.
*/
const ButtonColours* findButtonColours (ButtonRole role, int theme);

} // namespace ambiro
