#pragma once

#include "ui/settings/SettingsViewBase.h"

namespace ambiro
{

/** The skin Quenor's dressing of the settings frame, shared by every Quenor
    settings page. Message thread only.

    A page's skin view calls styleQuenorSettingsFrame in its constructor,
    refreshQuenorSettingsFrameTexts after its layout view's text refresh,
    layoutQuenorSettingsFrame first in resized, and paintSettingsPage as its
    paint.
*/

/** The frame's looks: title-bar close, minimise and back; the Sonar mark on
    the title-bar Sonar button; the tab look on the seven tabs, with the
    page's own tab disabled; the badge look; help and support; the bold
    header fonts.
*/
void styleQuenorSettingsFrame (SettingsViewBase& page, int ownViewId);

/** The skin's own frame texts ("Audio" on the Sound tab) and header fonts. */
void refreshQuenorSettingsFrameTexts (SettingsViewBase& page);

/** The frame's layout: close and minimise, the title-bar buttons, the title,
    tab column, badge, help and support; the headline at x 240 on the title's
    row (205 x 36) and the back button at (39, 12, 116, 36). Returns the
    content area: right of the 205-pixel column, below a header of 40 for the
    title bar plus 90 for the headline band, each cut to what the height allows.
*/
juce::Rectangle<int> layoutQuenorSettingsFrame (SettingsViewBase& page);

/** The common background: the settings background, then its left-column
    overlay, both at the origin; the gear glyph centred in (478, 12, 18, 25);
    and, in the dark theme only, a black 2-pixel rule at x 206 down the page.
*/
void paintSettingsPage (juce::Component& page, juce::Graphics& g);

} // namespace ambiro
