// Measures the contrast of every look's text against what it is drawn on, in
// every state and both themes, and writes the table (looks/contrast.txt) with
// the pairs under the usual minimum marked: 4.5:1, or 3:1 for large text (24
// px and up, or bold from 18.66 px). A measurement for people to read, not a
// check: the colours are the design's.

#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/TextLNF.h"

namespace ambiro
{
using namespace test;

namespace
{
/** The middle of each theme's page gradient (light #676767 to #555555, dark #222222 to #1a1a1a). */
juce::Colour pageOf (int theme)
{
    // Channel by channel, 0x67 and 0x55 average to 0x5e, and 0x22 and 0x1a to 0x1e. A theme other
    // than light is taken as dark.
    return theme == UIThemes::light ? juce::Colour (0xff5e5e5e) : juce::Colour (0xff1e1e1e);
}

// Relative luminance, from 0 for black to 1 for white. Alpha is ignored, so a translucent colour
// has to be laid over its background first.
double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto v = channel / 255.0;
        // Undoes the sRGB curve: channel values up to 10 take the straight part, the rest the
        // power. The light page's 0x5e is 0.369 of full scale and comes out at about 0.112.
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

double contrast (juce::Colour text, juce::Colour background)
{
    // Text may be translucent, so what counts is its colour once laid over the background, which
    // itself must be opaque. Ordering by jmax and jmin makes light on dark and dark on light
    // comparable. White on the light page gives 1.05 / 0.162, about 6.5; equal colours give 1.
    const auto a = luminance (background.overlaidWith (text)), b = luminance (background);
    return (juce::jmax (a, b) + 0.05) / (juce::jmin (a, b) + 0.05);
}

struct Report
{
    // Rows under the minimum go into both lists with the same wording, so low is a subset of rows
    // in the same order.
    juce::StringArray rows, low;

    void add (const juce::String& what, juce::Colour text, juce::Colour background, bool large)
    {
        const auto ratio = contrast (text, background);
        const auto minimum = large ? 3.0 : 4.5;
        // The text colour is printed with its alpha and the background without. The comparison
        // uses the unrounded ratio, so 4.496 prints as 4.50:1 and is still marked as under 4.5:1.
        const auto row = what + ": text " + text.toDisplayString (true) + " on " + background.toDisplayString (false)
                         + " = " + juce::String (ratio, 2) + ":1" + (ratio < minimum ? "  (under " : "")
                         + (ratio < minimum ? juce::String (minimum, 1) + ":1)" : juce::String());
        rows.add (row);
        if (ratio < minimum)
            low.add (row);
    }
};

const char* themeName (int theme)
{
    return theme == UIThemes::light ? "light" : "dark";
}

void measureButtons (Report& report, const juce::ValueTree& tree, int theme)
{
    struct Named
    {
        const char* name;
        QuenorBaseButtonLNF* look;
        // Height and weight are typed in by hand in the table, not read from the look, so a look
        // that changes its font needs its entry changed too.
        float height;
        bool bold;
    };
    // The getters run here, before the theme is applied below, so the looks already exist when
    // applyQuenorTheme goes through them.
    const Named looks[] {
        { "primary", getQuenorPrimaryButtonLNF (tree), 14, true },
        { "set-up primary", getQuenorPrimaryButtonFTUILNF (tree), 16, false },
        { "settings primary", getQuenorPrimaryButtonSettingsLNF (tree), 13, false },
        { "secondary", getQuenorSecondaryButtonLNF (tree), 13, false },
        { "amber secondary", &LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (tree), 13, false },
        { "tertiary", getQuenorTertiaryButtonLNF (tree), 12, false },
        { "large tertiary", getQuenorTertiaryLargeFontButtonLNF (tree), 14, true },
        { "back", getQuenorBackButtonLNF (tree), 13, false },
        { "web store", getQuenorWebStoreButtonLNF (tree), 13, true },
        { "in-app message", getQuenorInAppMessageButtonLNF (tree), 9, false },
        { "set-up web store", getQuenorFTUIWebStoreButtonLNF (tree), 13, true },
        { "personalise", getQuenorPersonalizeButtonLNF (tree), 12, false },
        { "text entry", getQuenorTextEntryButtonLNF (tree), 13, false },
        { "radio", getQuenorRadioButtonLNF (tree), 13, false },
    };

    currentUITheme = theme;
    applyQuenorTheme();
    const auto page = pageOf (theme);

    for (const auto& [name, look, height, bold] : looks)
    {
        // The tallest button caption here is 16 px, so each of these is held to 4.5:1 until a
        // larger one is added.
        const bool large = height >= 24.0f || (bold && height >= 18.66f);
        const auto prefix = juce::String ("button ") + name + ", " + themeName (theme) + ", ";
        // The caption of each state over that state's fill (pressed keeps the
        // caption of a toggled-on button; hovering keeps the normal one).
        report.add (prefix + "normal", look->textNormal, page.overlaidWith (look->fillNormal), large);
        // A fill may be translucent, so it is flattened onto the page first; a fully transparent
        // fill leaves the page colour itself as the background.
        report.add (prefix + "hovered", look->textNormal, page.overlaidWith (look->fillOver), large);
        report.add (prefix + "pressed", look->textDown, page.overlaidWith (look->fillDown), large);
        report.add (prefix + "toggled on", look->textOn, page.overlaidWith (look->fillOn), large);
        report.add (prefix + "disabled", look->textDisabled, page.overlaidWith (look->fillDisabled), large);
    }
}

// Does not apply the theme itself: it measures under the one measureButtons has just set, so the
// caller must run that first with the same theme.
void measureLabels (Report& report, const juce::ValueTree& tree, int theme)
{
    struct Named
    {
        const char* name;
        QuenorTextLNF* look;
        float height;
        bool bold;
    };
    // Size and weight decide together: bold 18 falls just short of 18.66 and regular 20 short of
    // 24, so both need 4.5:1, while the 26, 28 and 42 px entries need 3:1.
    const Named looks[] {
        { "regular 9", getQuenorTextLNFReg9 (tree), 9, false },
        { "regular 14", getQuenorTextLNFReg14 (tree), 14, false },
        { "regular 14 grey", getQuenorTextLNFReg14grey (tree), 14, false },
        { "regular 14 accent", getQuenorTextLNFReg14blue (tree), 14, false },
        { "regular 16", getQuenorTextLNFReg16 (tree), 16, false },
        { "regular 20", getQuenorTextLNFReg20 (tree), 20, false },
        { "medium 16", getQuenorTextLNFMed16 (tree), 16, false },
        { "medium 26", getQuenorTextLNFMed26 (tree), 26, false },
        { "bold 18", getQuenorTextLNFBold18 (tree), 18, true },
        { "bold 28", getQuenorTextLNFBold28 (tree), 28, true },
        { "tag line", getQuenorTextLNFTagLine (tree), 42, false },
    };

    const auto page = pageOf (theme);
    for (const auto& [name, look, height, bold] : looks)
    {
        const bool large = height >= 24.0f || (bold && height >= 18.66f);
        const auto prefix = juce::String ("label ") + name + ", " + themeName (theme) + ", ";
        report.add (prefix + "enabled", look->getTextColour(), page, large);
        // Half alpha moves the text halfway towards the page once contrast() flattens it, so the
        // disabled ratio is the lower of the two for opaque text.
        report.add (prefix + "disabled", look->getTextColour().withMultipliedAlpha (0.5f), page, large);
    }
}

void measureLinks (Report& report, const juce::ValueTree& tree, int theme)
{
    struct Named
    {
        const char* name;
        QuenorBaseLinkButtonLNF* look;
        float height;
    };
    const Named looks[] {
        { "primary link", getQuenorPrimaryLinkButtonLNF (tree), 14 },
        { "secondary link", getQuenorSecondaryLinkButtonLNF (tree), 14 },
        { "tertiary link", getQuenorTertiaryLinkButtonLNF (tree), 12 },
        { "head-tracking link", getQuenorLinkButton11ptFontLNF (tree), 11 },
    };

    currentUITheme = theme;
    applyQuenorTheme();
    const auto page = pageOf (theme);
    for (const auto& [name, look, height] : looks)
    {
        const auto prefix = juce::String ("link ") + name + ", " + themeName (theme) + ", ";
        // The hovered, pressed and disabled colours are worked out here from the look's one text
        // colour. If the way links are drawn changes, these factors have to follow or the table
        // will describe something else.
        const auto colour = look->textColour;
        report.add (prefix + "normal", colour, page, false);
        report.add (prefix + "hovered", colour.darker (0.1f), page, false);
        report.add (prefix + "pressed", colour.darker (0.2f), page, false);
        report.add (prefix + "disabled", colour.withMultipliedAlpha (0.5f), page, false);
    }

    auto& tab = *getQuenorTabNavButtonLNF (tree);
    // Links and tabs are passed as not large, so 4.5:1 applies to them throughout.
    report.add (juce::String ("tab, ") + themeName (theme) + ", normal", tab.textColour, page, false);
    report.add (juce::String ("tab, ") + themeName (theme) + ", shown page", tab.selectedColour, page, false);
}
} // namespace

TEST_F (LooksTest, ContrastOfTextInEveryStateAndTheme)
{
    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::UILanguage, 1, nullptr);

    Report report;
    for (const int theme : { UIThemes::light, UIThemes::dark })
    {
        // Comes first in the round because it applies the theme that the labels are then measured
        // in.
        measureButtons (report, tree, theme);
        measureLabels (report, tree, theme);
        measureLinks (report, tree, theme);
    }

    const auto folder = getArtifactFolder().getChildFile ("looks");
    // The assertions cover writing the file and nothing about the ratios, so a low contrast leaves
    // the test passing.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("contrast.txt");
    // Low pairs come first, then the full table, which repeats them in their place.
    const auto text = "Under the minimum (" + juce::String (report.low.size()) + "):\n"
                      + report.low.joinIntoString ("\n") + "\n\nEvery pair (" + juce::String (report.rows.size())
                      + "):\n" + report.rows.joinIntoString ("\n") + "\n";
    ASSERT_TRUE (file.replaceWithText (text));
    std::cout << "Contrast table: " << file.getFullPathName() << "\n" << report.low.joinIntoString ("\n") << "\n";
}

} // namespace ambiro
