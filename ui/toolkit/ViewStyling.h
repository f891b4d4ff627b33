#pragma once

#include "ui/toolkit/DialogBox.h"
#include "ui/toolkit/NotificationRibbons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ambiro
{

/** Shared dressing and layout of the skin's views: the settings pages' title
    buttons and left column, their header fonts, progress bars, the home
    ribbon's link buttons and the home screen's level-value labels. Each is
    called from a view's constructor, resized or text refresh; none keeps
    state. Message thread only.
*/

/** The three title-bar buttons of a settings page. */
struct SettingsTitleButtons
{
    juce::Component* close = nullptr;
    juce::Component* minimise = nullptr;
    juce::Component* sonar = nullptr;
};

/** The left column of a settings page; the page hands its own members in. */
struct SettingsPageColumn
{
    juce::Label* title = nullptr;
    /** General, Users, Audio, Head tracking, Sonar, Tutorials, Updates. */
    std::array<juce::Component*, 7> tabs {};
    juce::Component* updateBadge = nullptr;
    juce::Component* help = nullptr;
    juce::Component* support = nullptr;
    juce::Component* store = nullptr;
};

/** Close, minimise and Sonar buttons along the top right. */
void layoutSettingsTitleButtons (const SettingsTitleButtons& buttons);

/** The column from y 74 down, within 617 pixels: the title as high as its
    font, the seven tabs, the update badge on the Updates tab, and the help,
    support and store buttons towards the bottom; whatever does not fit is
    squeezed to nothing rather than placed outside the column.
*/
void layoutSettingsPage (const SettingsPageColumn& column);

/** The skin's close, minimise and back looks for a settings page's buttons. */
void applyTitleBarLookAndFeels (const juce::ValueTree& tree, juce::Button& close, juce::Button& minimise,
                                juce::Button& back);

/** Bold 28 white for a settings page's title and headline. */
void applySettingsHeaderFonts (juce::Label& title, juce::Label& headline);

/** A progress bar without its percentage: an accent fill on a near-black track
    (mid grey in the dark theme, whose pages are near-black). */
void applyQuenorPanelColours (juce::ProgressBar& bar);

class LevelMeter;

/** A users-page meter: accent segments, the second level in a dim accent
    (dark theme) or a dark grey (light theme), square segments 6 apart.
*/
void fillUsersPageColours (LevelMeter& meter);

/** The home ribbon's link buttons in the skin's link looks, narrow and rounded. */
void setUpHomeLinkButtons (NotificationRibbonInternal& ribbon, const juce::ValueTree& tree);

/** A home dialog box's frame colours for the current theme and its link,
    action and close buttons in the skin's looks.
*/
void applyHomeButtonLookAndFeels (const juce::ValueTree& tree, DialogBox& box);

/** A level-value label: medium 25, centred, edited by double-click with at
    most three digits.
*/
void applyMediumFont (juce::Label& label);

} // namespace ambiro
