/*
 * Places the controls of the settings pages and gives settings, users and home controls their
 * fonts, colours and looks. The layout functions work from fixed pixel positions and use no parent
 * size. The styling functions can be run again on the same controls, and several first compare
 * with the current value to avoid needless updates. The theme is read during the call, so after a
 * theme change the functions that depend on it must run again.
 */
#include "ui/toolkit/ViewStyling.h"

#include "core/Localisation.h"
#include "ui/toolkit/LevelMeter.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

namespace ambiro
{

namespace
{
// The column covers y 74 to 691.
constexpr int columnTop = 74;
constexpr int columnHeight = 617;

// Skips a null component, so a page may leave out parts of the column or the title bar.
void setBounds (juce::Component* component, int x, int y, int w, int h)
{
    if (component != nullptr)
        component->setBounds (x, y, w, h);
}

// Compares with the look in effect, which may come from a parent; in that case the component gets
// none of its own. JUCE takes no ownership of a look, so it must outlive its use by the component.
void setLookIfDifferent (juce::Component& component, juce::LookAndFeel* look)
{
    if (&component.getLookAndFeel() != look)
        component.setLookAndFeel (look);
}

void setJustificationIfDifferent (juce::Label& label, juce::Justification justification)
{
    if (label.getJustificationType() != justification)
    {
        label.setJustificationType (justification);
        label.repaint();
    }
}
} // namespace

void layoutSettingsTitleButtons (const SettingsTitleButtons& buttons)
{
    // The buttons are 20 wide and start 36 apart, which leaves 16 between them.
    setBounds (buttons.close, 584, 12, 20, 25);
    setBounds (buttons.minimise, 548, 12, 20, 25);
    setBounds (buttons.sonar, 512, 12, 20, 25);
}

void layoutSettingsPage (const SettingsPageColumn& column)
{
    // Without a title the height is 0, but the gap of up to 30 below it stays. A title 28 high
    // puts the first tab at 74 + 28 + 30 = 132 and leaves rem at 559.
    const auto titleHeight = column.title != nullptr ? (int) column.title->getFont().getHeight() : 0;
    const auto a = juce::jlimit (0, columnHeight, titleHeight);
    setBounds (column.title, 39, columnTop, 205, a);

    const auto g = juce::jmin (columnHeight - a, 30);
    auto rem = columnHeight - a - g;
    auto y = columnTop + a + g;
    juce::Rectangle<int> updatesTab;

    // Throughout the loop y + rem stays 691, the column's bottom. Each tab and gap takes at most
    // what is left, so tabs that no longer fit get height 0. With a title 28 high, the last tab
    // lands at y 336.
    for (size_t i = 0; i < column.tabs.size(); ++i)
    {
        const auto last = i + 1 == column.tabs.size();
        const auto h = juce::jmin (rem, 24);
        const juce::Rectangle<int> bounds (44, y, last ? 100 : 200, h);
        setBounds (column.tabs[i], bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

        if (last)
        {
            // Kept because the badge and the buttons below are placed from this tab.
            updatesTab = bounds;
            break;
        }

        const auto gap = juce::jmin (rem - h, 10);
        y += h + gap;
        rem -= h + gap;
    }

    const auto badge = updatesTab.translated (28, -3);
    setBounds (column.updateBadge, badge.getX(), badge.getY(), badge.getWidth(), badge.getHeight());

    // From here m + rem marks a position measured up from the column's bottom. In the same example
    // rem falls from 355 to 331, then to 216 once 115 is kept free below, and the two buttons, 50
    // high, start at 360 + 166 = 526.
    rem -= updatesTab.getHeight();
    rem -= juce::jmin (rem, 115);
    const auto v = juce::jmin (rem, 50);
    rem -= v;
    const auto m = updatesTab.getBottom();
    setBounds (column.help, 42, m + rem, 50, v);
    setBounds (column.support, 102, m + rem, 50, v);

    // The store button goes above help and support with a gap of 10: it covers y 476 to 516 in the
    // example.
    rem -= juce::jmin (rem, 10);
    const auto w = juce::jmin (rem, 40);
    setBounds (column.store, 39, m + rem - w, 116, w);
}

void applyTitleBarLookAndFeels (const juce::ValueTree& tree, juce::Button& close, juce::Button& minimise,
                                juce::Button& back)
{
    setLookIfDifferent (close, getQuenorCloseWindowButtonLNF());
    setLookIfDifferent (minimise, getQuenorMinimizeWindowButtonLNF());
    setLookIfDifferent (back, getQuenorBackButtonLNF (tree));
}

void applySettingsHeaderFonts (juce::Label& title, juce::Label& headline)
{
    // layoutSettingsPage takes the title's height from this font, so set the font before the
    // layout or lay out again afterwards.
    title.setFont (getQuenorBoldFont (28.0f, 1));
    title.setColour (juce::Label::textColourId, QuenorPalette::white);

    setJustificationIfDifferent (headline, juce::Justification::topLeft);
    headline.setFont (getQuenorBoldFont (28.0f, 1));
    headline.setColour (juce::Label::textColourId, QuenorPalette::white);
}

void applyQuenorPanelColours (juce::ProgressBar& bar)
{
    bar.setPercentageDisplay (false);
    bar.repaint();
    // The near-black track vanishes into the dark theme's near-black pages; a
    // mid grey there keeps the bar's length visible while it fills.
    bar.setColour (juce::ProgressBar::backgroundColourId,
                   currentUITheme == UIThemes::dark ? QuenorPalette::grey55 : QuenorPalette::grey1A);
    bar.setColour (juce::ProgressBar::foregroundColourId, QuenorPalette::accent);
}

void fillUsersPageColours (LevelMeter& meter)
{
    meter.outlineColour = QuenorPalette::transparentWhite;
    meter.fillColour = QuenorPalette::accent;
    // Tests for "not light", while the progress bar tests for "dark"; a further theme would get
    // the dim accent here but the near-black track there.
    meter.secondFillColour = currentUITheme != UIThemes::light
                                 ? QuenorPalette::accent.withAlpha ((juce::uint8) 0x3f)
                                 : QuenorPalette::scaledChannels (QuenorPalette::greyA9, 0.5f);
    meter.secondOutlineColour = QuenorPalette::transparentWhite;
    meter.textColour = QuenorPalette::grey97;
    meter.gap = 6;
    meter.squareSegments = true;
}

void setUpHomeLinkButtons (NotificationRibbonInternal& ribbon, const juce::ValueTree& tree)
{
    auto& look = ribbon.getRibbonLookAndFeel();
    look.labelFont = look.buttonFont = getQuenorRegularFont (12.0f, UILanguages::english);

    auto* withBackground = getQuenorTertiaryLinkButtonWithBackgroundLNF (tree);
    // The colour is set on the look, not on the button, so other buttons that use the same look
    // object turn white too.
    withBackground->textColour = QuenorPalette::white;
    setLookIfDifferent (ribbon.urlButton, withBackground);
    setLookIfDifferent (ribbon.changeViewStateButton, getQuenorTertiaryLinkButtonLNF (tree));

    ribbon.urlButtonWidth = 80;
    ribbon.cornerRadius = 1.0f;
    ribbon.opacity = 0.4f;
}

void applyHomeButtonLookAndFeels (const juce::ValueTree& tree, DialogBox& box)
{
    box.outlineColour = currentUITheme.load() != UIThemes::light ? QuenorPalette::grey22 : QuenorPalette::accent;
    box.accentColour = QuenorPalette::accent;
    setLookIfDifferent (box.actionButton, getQuenorPrimaryButtonSettingsLNF (tree));
    setLookIfDifferent (box.linkButton, getQuenorSecondaryLinkButtonLNF (tree));
    setLookIfDifferent (box.closeButton, getQuenorTertiaryLargeFontButtonLNF (tree));
    box.outlineThickness = 1;
}

void applyMediumFont (juce::Label& label)
{
    setJustificationIfDifferent (label, juce::Justification::centred);
    label.setFont (getQuenorMediumFont (25.0f, 1));

    // Double-click to edit; leaving the field discards an unfinished edit.
    label.setEditable (false, true, true);

    if (label.getBorderSize() != juce::BorderSize<int> (0))
    {
        label.setBorderSize (juce::BorderSize<int> (0));
        label.repaint();
    }

    // A label creates a new editor for each edit, so these settings are applied every time one is
    // shown. The callback is stored in the label it refers to, and calling applyMediumFont again
    // replaces it.
    label.onEditorShow = [&label]
    {
        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->setJustification (juce::Justification::centred);
            editor->setPopupMenuEnabled (false);
            editor->setSelectAllWhenFocused (true);
            // Limits what can be typed, not the value: 999 and an empty field both get through, so
            // range checks belong to the code that reads the label.
            editor->setInputRestrictions (3, "0123456789");
            editor->setBorder (juce::BorderSize<int> (0));
            editor->setBounds (label.getLocalBounds());
        }
    };
}

} // namespace ambiro
