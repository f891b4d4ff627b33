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

/** A switch: its track, outline and knob with the switch off and on, and
    the caption beside it.
*/
struct SwitchColours
{
    juce::Colour trackOff, outlineOff, knobOff, trackOn, outlineOn, knobOn, caption;
};

enum class SwitchRole
{
    main,         // the home screen's main switch: an accent knob while off
    right,        // the settings pages' switches: a white knob either way
    headTracking, // the home screen's head-tracking picture: its captions only
};

inline constexpr int numSwitchRoles = 3;

/** A slider: thumb, its outline, track, the track's filled part and the value text. */
struct SliderColours
{
    juce::Colour thumb, thumbOutline, track, filledTrack, text;
};

enum class SliderRole
{
    level,    // the home screen's: the track in the accent, no filled part
    settings, // the settings pages': a dark track filled in the accent up to the thumb
};

inline constexpr int numSliderRoles = 2;

/** A combo box: the chosen item's text and the arrow (plain and hovered), and
    its pop-up menu (background, outline, the items' text, the fills of the
    highlighted and the ticked item).
*/
struct ComboColours
{
    juce::Colour text, arrow, arrowHover, menuBackground, menuOutline, itemText, highlightedItem, tickedItem;
};

enum class ComboRole
{
    home,     // grey text in the light theme, white in the dark
    settings, // white text
    camera,   // accent text
};

inline constexpr int numComboRoles = 3;

/** A pop-up menu drawn by the editors' look: background, outline, the
    highlighted item's fill and the items' text.
*/
struct MenuColours
{
    juce::Colour background, outline, highlight, text;
};

/** A link or tab caption: its colour (hovered and pressed are shades of it)
    and, for tabs, the colour of the page shown.
*/
struct LinkColours
{
    juce::Colour text, selected;
};

enum class LinkRole
{
    accent, // the primary and secondary links
    white,  // the tertiary link
    tab,    // the settings pages' tabs
};

inline constexpr int numLinkRoles = 3;

/** A round icon's disc, ring and glyph. */
struct IconColours
{
    juce::Colour disc, ring, glyph;
};

/** A listening-mode button by state, and the opacity of its disabled picture. */
struct ModeColours
{
    IconColours normal, over, on, disabled;
    float disabledOpacity;
};

/** The title bar's glyph (hovered, pressed and disabled are shades of it). */
struct TitleBarColours
{
    juce::Colour glyph;
};

/** The alert windows (text, the scheme's fill, frame), the alert icons'
    badge, and the help and support buttons' disc and glyph.
*/
struct AlertColours
{
    juce::Colour text, fill, frame, badge, helpDisc, helpGlyph;
};

/** An edge-panel colour set (the player's choice, `EdgePanelColor` 0 to 9,
    the same in both themes): the panel's body, on the top edge and elsewhere,
    and its marks.
*/
struct EdgePanelColours
{
    juce::Colour body, bodyOnTop, marks;
};

inline constexpr int numEdgePanelColourSets = 10;

/** The colour set; null outside 0 to 9. Constant table: any thread. */
const EdgePanelColours* findEdgePanelColours (int colourSet);

/** Each family's row in UITheme 0 (light) or 1 (dark), from that theme's
    tables; null for any other value ("leave the colours as they are").
    Constant tables: any thread.
*/
const SwitchColours* findSwitchColours (SwitchRole role, int theme);
const SliderColours* findSliderColours (SliderRole role, int theme);
const ComboColours* findComboColours (ComboRole role, int theme);
const MenuColours* findMenuColours (int theme);
const LinkColours* findLinkColours (LinkRole role, int theme);
const ModeColours* findModeColours (int theme);
const TitleBarColours* findTitleBarColours (int theme);
const AlertColours* findAlertColours (int theme);

} // namespace ambiro
