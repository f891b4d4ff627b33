// Contact sheets of every look, in every state, in both themes and with
// English and Japanese texts, at the sizes the views use. They are written
// as PNG artefacts for a person to look at; the test checks only that each
// sheet was written and that no cell came out blank.

#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/ContactSheet.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/HazeOverlayComponent.h"
#include "ui/toolkit/HelpSubmitImageButtonLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/IconGlyphs.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SliderLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"
#include "ui/toolkit/TextLNF.h"

#include <map>

namespace ambiro
{
using namespace test;

namespace
{
// The name heads the column in the sheet and the state is what the painter receives. Painters of
// things that are not buttons use just the parts that suit them, mostly the enabled flag.
struct NamedState
{
    const char* name;
    ButtonState state;
};

// The order here is the order of the columns. With two languages, an item that uses this list gets
// 5 x 2 = 10 cells in a row.
const std::vector<NamedState> buttonStates { { "normal", normalState },
                                             { "hovered", overState },
                                             { "pressed", downState },
                                             { "on", onState },
                                             { "disabled", disabledState } };
// For labels, editors, sliders and scroll bars, whose painters read no other part of the state
// than the enabled flag.
const std::vector<NamedState> enabledOrNot { { "normal", normalState }, { "disabled", disabledState } };

// Sets which translation tables are loaded and the order of the column groups: the English cells
// come first, then the Japanese ones.
constexpr int languages[] { UILanguages::english, UILanguages::japanese };

/** The background a view of the theme draws behind its controls. */
juce::Colour backgroundFor (int theme)
{
    // A value other than dark gets the light backdrop.
    return theme == UIThemes::dark ? juce::Colour (0xff141414) : QuenorPalette::grey55;
}

/** One look in a gallery: how it is called, and how to draw one cell of it. */
struct Item
{
    // Heads the row; writeSheet adds the theme on a second line and also names the item by it when
    // a cell is blank.
    juce::String name;
    // The columns for one language; writeSheet goes through them once per language.
    std::vector<NamedState> states;
    /** Paints the look in the state with the texts of the language; the theme is in force. */
    std::function<juce::Image (ButtonState, int language)> paint;
};

/** The program's state tree as far as the looks read it, and both translation tables. */
struct Gallery : LooksTest
{
    Gallery()
    {
        // Both tables are loaded before a test body runs, because text() is const and looks them
        // up with at(), which throws for a language that is not in the list.
        for (const int language : languages)
            tables[language] = createLocalisationTable (language);
    }

    /** The text of a key in the language. */
    juce::String text (const juce::String& key, int language) const { return tables.at (language)->translate (key); }

    // This is the language as the looks can read it from the tree. It does not affect text(),
    // which takes its language as an argument, so a cell needs both set alike. Copies of a
    // ValueTree share their data, so a look that holds a copy sees the change.
    void useLanguage (int language) { tree.setProperty (StateKeys::UILanguage, language, nullptr); }

    /** Writes one sheet: for each theme, one row per item with its states in both languages. */
    void writeSheet (const juce::String& name, const juce::String& title, const std::vector<Item>& items)
    {
        // One sheet holds both themes, the dark rows first, and is written once at the end.
        ContactSheet sheet (title);

        // The theme is the outer loop, so it is switched twice per sheet and not for each cell.
        // The looks are shared by the rows, so a sheet must not mix themes within a pass.
        for (const int theme : { UIThemes::dark, UIThemes::light })
        {
            // The theme is kept in two places, the global and the tree, and both must hold the new
            // value before anything is re-coloured.
            currentUITheme = theme;
            tree.setProperty (StateKeys::UITheme, theme, nullptr);
            applyQuenorTheme();
            // Runs after the global, the tree and the shared looks are up to date, so a test can
            // re-colour its own looks from any of them.
            themeChanged (theme);

            for (const auto& item : items)
            {
                // The two vectors run in parallel: cell i belongs to head i, so both must be
                // filled in the same step of the loop below. For five states, indices 0 to 4 are
                // English and 5 to 9 Japanese.
                std::vector<juce::Image> cells;
                std::vector<juce::String> heads;

                for (const int language : languages)
                    for (const auto& [stateName, state] : item.states)
                    {
                        // Must come before the painting, as a look may ask the tree for the
                        // language while it draws.
                        useLanguage (language);
                        cells.push_back (item.paint (state, language));
                        heads.push_back (juce::String (stateName)
                                         + (language == UILanguages::japanese ? " / ja" : " / en"));
                    }

                // Has to come before addRow, which takes the cells by move. A blank cell is
                // reported without stopping, so the sheet is still written and can be looked at.
                for (const auto& cell : cells)
                    EXPECT_GT (countOpaquePixels (cell), 0) << item.name << " (theme " << theme << ")";

                sheet.addRow (item.name + (theme == UIThemes::dark ? "\n(dark)" : "\n(light)"), backgroundFor (theme),
                              std::move (cells), std::move (heads));
            }
        }

        // The name passed in is that of the artefact; the title went into the sheet when it was
        // made.
        const auto file = sheet.write (name);
        EXPECT_TRUE (file.existsAsFile()) << name;
    }

    /** Views re-colour their own looks when the theme changes. */
    std::function<void (int)> themeChanged = [] (int) {};

    // The tests hand this tree to the look getters and the style functions, and writeSheet changes
    // the theme and language in it between cells.
    juce::ValueTree tree { StateKeys::root };
    std::map<int, std::unique_ptr<juce::LocalisedStrings>> tables;
};

// The look and the gallery are held by reference, so both must outlive the item. They do in these
// tests: the items are locals of a test body, while the shared looks last until TearDown. The key
// is copied.
Item textButton (const juce::String& name, juce::LookAndFeel& look, const Gallery& gallery, const juce::String& key,
                 int width, int height, std::vector<NamedState> states = buttonStates)
{
    // The text is looked up when the cell is painted and not when the item is made, so one item
    // serves both languages. A fresh button is made for each cell, which keeps one state from
    // leaking into the next.
    return { name, std::move (states), [&look, &gallery, key, width, height] (ButtonState state, int language) {
                return paintTextButton (look, gallery.text (key, language), width, height, state);
            } };
}

/** A combo look whose hovered state the gallery decides (the mouse is not over it). */
template <typename Look>
struct Hoverable : Look
{
    using Look::Look;
    // Overrides the look's own question, so that a hovered cell can be painted without a real
    // mouse position.
    bool isHovered (const juce::ComboBox&) const override { return hovered; }
    // Set by the combo painter just before it paints and cleared straight after.
    bool hovered = false;
};

// Gives the caller ownership. A look that only borrows the picture needs the result kept alive for
// as long as it may paint.
std::unique_ptr<juce::Drawable> makeStandIn (IconGlyph glyph, juce::Colour colour)
{
    return createGlyphDrawable (glyph, colour);
}
} // namespace

// Looks that draw a caption, each with a key whose text has a realistic length in both languages.
// The items are built before writeSheet sets a theme, so the looks already exist when
// applyQuenorTheme runs and are re-coloured for each half of the sheet.
TEST_F (Gallery, PushRadioLinkAndTabButtons)
{
    // Twenty looks with five states in two languages and two themes give 20 x 5 x 2 x 2 = 400
    // cells, in 40 rows of ten. The last two numbers of an entry are the button's width and height
    // in pixels, chosen per look because fonts and corners are drawn to fit the size.
    const std::vector<Item> items {
        textButton ("QuenorPrimaryButtonLNF", *getQuenorPrimaryButtonLNF (tree), *this, "SUS_ADD_USER_BUTTON", 160, 32),
        textButton ("QuenorPrimaryButtonFTUILNF", *getQuenorPrimaryButtonFTUILNF (tree), *this, "FP_NEXT_BUTTON", 240,
                    44),
        textButton ("QuenorPrimaryButtonSettingsLNF", *getQuenorPrimaryButtonSettingsLNF (tree), *this,
                    "HV_TOUR_ACTION_BUTTON", 160, 32),
        textButton ("QuenorSecondaryButtonLNF", *getQuenorSecondaryButtonLNF (tree), *this,
                    "SG_APPLY_DEFAULT_SETTINGS_BUTTON", 160, 32),
        textButton ("QuenorSecondaryButtonYellowLNF", LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (tree),
                    *this, "SG_APPLY_DEFAULT_SETTINGS_BUTTON", 160, 32),
        textButton ("QuenorTertiaryButtonLNF", *getQuenorTertiaryButtonLNF (tree), *this, "FHT_SKIP_HT_BUTTON", 200,
                    28),
        textButton ("QuenorTertiaryLargeFontButtonLNF", *getQuenorTertiaryLargeFontButtonLNF (tree), *this,
                    "HV_TOUR_CLOSE_BUTTON", 180, 36),
        textButton ("QuenorBackButtonLNF", *getQuenorBackButtonLNF (tree), *this, "SET_BACK_BUTTON", 100, 30),
        textButton ("QuenorWebStoreButtonLNF", *getQuenorWebStoreButtonLNF (tree), *this, "SET_STORE_BUTTON", 116, 40),
        textButton ("QuenorInAppMessageButtonLNF", *getQuenorInAppMessageButtonLNF (tree), *this, "HV_TOUR_LINK_BUTTON",
                    90, 22),
        textButton ("QuenorFTUIWebStoreButtonLNF", *getQuenorFTUIWebStoreButtonLNF (tree), *this, "FHT_STORE_BUTTON",
                    160, 36),
        textButton ("QuenorPersonalizeButtonLNF", *getQuenorPersonalizeButtonLNF (tree), *this, "HV_PERSONALIZE_BUTTON",
                    160, 34),
        textButton ("QuenorTextEntryButtonLNF", *getQuenorTextEntryButtonLNF (tree), *this,
                    "SG_EDIT_KEY_MAPPINGS_SONAR_BUTTON", 220, 30),
        textButton ("QuenorRadioButtonLNF", *getQuenorRadioButtonLNF (tree), *this, "SS_MAP_SIZE_MEDIUM_BUTTON", 120,
                    30),
        textButton ("QuenorPrimaryLinkButtonLNF", *getQuenorPrimaryLinkButtonLNF (tree), *this, "FP_RESEND_BUTTON", 160,
                    24),
        textButton ("QuenorSecondaryLinkButtonLNF", *getQuenorSecondaryLinkButtonLNF (tree), *this,
                    "HV_TOUR_LINK_BUTTON", 140, 24),
        textButton ("QuenorTertiaryLinkButtonLNF", *getQuenorTertiaryLinkButtonLNF (tree), *this, "PL_LINK_BUTTON", 150,
                    20),
        textButton ("QuenorTertiaryLinkButtonWithBackgroundLNF", *getQuenorTertiaryLinkButtonWithBackgroundLNF (tree),
                    *this, "HV_TOUR_LINK_BUTTON", 90, 20),
        textButton ("QuenorLinkButton11ptFontLNF", *getQuenorLinkButton11ptFontLNF (tree), *this,
                    "FHT_LEARN_MORE_VCAM_BUTTON", 140, 20),
        textButton ("QuenorTabNavButtonLNF (disabled = page shown)", *getQuenorTabNavButtonLNF (tree), *this,
                    "SET_HEADTRACKING_BUTTON", 200, 24),
    };

    writeSheet ("looks-buttons", "Push, radio, link and tab buttons", items);
}

TEST_F (Gallery, IconModeSocialAndAlertButtons)
{
    // Pictures that belong to the skin or a view, drawn here with stand-ins.
    auto logo = makeStandIn (IconGlyph::sonar, QuenorPalette::white);
    // Owned by the test body, while the looks that borrow it are singletons and live longer.
    auto gear = makeStandIn (IconGlyph::gear, QuenorPalette::white);
    getQuenorLogoButtonLNF()->logoSource = [&logo] { return logo.get(); };
    auto& settings = *getQuenorSettingsButtonLNF();
    // The function hands out a bare pointer and captures the local by reference, so it may be
    // called only while this test body runs. The same goes for the logo's source.
    settings.gearSource = [&gear] { return gear.get(); };

    // This look and the next two are locals and not singletons. They are declared before the item
    // list, so they are destroyed after the painters that refer to them.
    QuenorAlertButtonLNF alertButton (makeStandIn (IconGlyph::question, QuenorPalette::orange));
    QuenorFloatingCloseButtonLNF close (QuenorPalette::white, QuenorPalette::grey3B, createCloseGlyph());
    QuenorColorButtonLNF swatch (juce::Colour (0xffff5a36));
    auto& badge = *getQuenorAlertIconLNF (tree);
    auto& largeBadge = *getQuenorAlertIconLargeLNF (tree);

    // Leaves the caption empty and ignores the language, because the picture carries the meaning.
    // The row still gets a cell per language, since writeSheet makes those for every item.
    const auto picture = [] (const juce::String& name, juce::LookAndFeel& look, int w, int h,
                             std::vector<NamedState> states = buttonStates) -> Item
    {
        // An ordinary text button serves as the carrier here as well: the look does the drawing,
        // so the views' own button classes are not needed.
        return { name, std::move (states),
                 [&look, w, h] (ButtonState s, int) { return paintTextButton (look, {}, w, h, s); } };
    };

    const std::vector<Item> items {
        picture ("QuenorLogoButtonLNF (stand-in picture)", *getQuenorLogoButtonLNF(), 120, 30),
        picture ("QuenorSettingsButtonLNF (stand-in gear)", settings, 24, 26),
        picture ("QuenorSonarButtonLNF", *getQuenorSonarButtonLNF(), 20, 25),
        picture ("QuenorHelpButtonLNF", *getQuenorHelpButtonLNF(), 50, 50),
        picture ("QuenorHelpButtonSmallLNF", *getQuenorHelpButtonSmallLNF(), 30, 30),
        picture ("QuenorSupportButtonLNF", *getQuenorSupportButtonLNF(), 50, 50),
        picture ("QuenorModeCloseCombatButtonRoundLNF", *getQuenorModeCloseCombatButtonRoundLNF(), 60, 60),
        picture ("QuenorModeAmbiroButtonRoundLNF", *getQuenorModeAmbiroButtonRoundLNF(), 60, 60),
        picture ("QuenorModeAwakenButtonRoundLNF", *getQuenorModeAwakenButtonRoundLNF(), 60, 60),
        picture ("ModeCloseCombatButtonRingLNF", *getModeCloseCombatButtonRingLNF(), 110, 110),
        picture ("ModeAmbiroButtonRingLNF", *getModeAmbiroButtonRingLNF(), 110, 110),
        picture ("ModeAwakenButtonRingLNF", *getModeAwakenButtonRingLNF(), 110, 110),
        picture ("QuenorDiscordButtonLNF", *getQuenorDiscordButtonLNF(), 30, 30),
        picture ("QuenorTwitterButtonLNF", *getQuenorTwitterButtonLNF(), 30, 30),
        picture ("QuenorInstagramButtonLNF", *getQuenorInstagramButtonLNF(), 30, 30),
        picture ("QuenorFacebookButtonLNF", *getQuenorFacebookButtonLNF(), 30, 30),
        picture ("QuenorTwitchButtonLNF", *getQuenorTwitchButtonLNF(), 30, 30),
        picture ("DiscordButtonLNF, TwitterButtonLNF ... (driver skin)", *getDiscordButtonLNF(), 30, 30),
        picture ("HelpSubmitImageButtonLNF", *getHelpSubmitImageButtonLNF(), 242, 156),
        picture ("QuenorAlertIconLNF", badge, 20, 30),
        picture ("QuenorAlertIconLargeLNF", largeBadge, 40, 60),
        picture ("QuenorAlertButtonLNF (stand-in picture)", alertButton, 60, 60),
        picture ("QuenorFloatingCloseButtonLNF", close, 30, 30),
        picture ("QuenorColorButtonLNF", swatch, 40, 40),
    };

    // Both source functions are called during this, once the painters run, and not while the item
    // list is built.
    writeSheet ("looks-icons", "Picture, mode, social and alert buttons", items);

    // The haze, over a busy picture, in its own sheet.
    ContactSheet haze ("Haze overlay over a view");
    // Drawn by hand and not through an Item, since the overlay is a component laid over others and
    // has no button state. The theme picks just the backdrop of the row here.
    for (const int theme : { UIThemes::dark, UIThemes::light })
    {
        // Declared before its children, so these are destroyed first and take themselves out of
        // it.
        juce::Component view;
        view.setSize (310, 308);
        juce::TextButton button ("Button");
        button.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));
        // Placed across the edge of the haze: it covers y 120 to 164 and the haze starts at 154,
        // so its upper 34 pixels stay clear and its lower 10 lie under the haze. One button thus
        // shows both effects.
        button.setBounds (40, 120, 230, 44);
        view.addAndMakeVisible (button);
        HazeOverlayComponent overlay ("haze");
        // The lower half of the view: 154 + 154 = 308, the full height.
        overlay.setBounds (0, 154, 310, 154);
        // Added after the button, because later children are painted on top; the other way round
        // the button would cover the haze.
        view.addAndMakeVisible (overlay);
        haze.addRow ("HazeOverlayComponent\n(lower half)", backgroundFor (theme), { paintComponent (view) }, { "" });
        // Lets go of the shared look before the button is destroyed at the end of this pass.
        button.setLookAndFeel (nullptr);
    }
    EXPECT_TRUE (haze.write ("looks-haze").existsAsFile());

    // The look outlives this test body, so its source must be cleared before the logo it points to
    // is destroyed. The gear's source follows for the same reason.
    getQuenorLogoButtonLNF()->logoSource = nullptr;
    settings.gearSource = nullptr;
}

// Text in its three carriers. Labels get their font from the look, editors get theirs from a style
// function applied to the editor itself, and scroll bars are drawn by calling the look directly,
// so each needs a painter of its own.
TEST_F (Gallery, LabelsEditorsAndScrollBars)
{
    const auto label
        = [this] (const juce::String& name, juce::LookAndFeel& look, const juce::String& key, int height) -> Item
    {
        // The height is given per look because the font sizes differ; the width is 320 for all
        // labels so that the texts can be compared down the column.
        return { name, enabledOrNot,
                 [this, &look, key, height] (ButtonState state, int language)
                 {
                     juce::Label l ({}, text (key, language));
                     l.setLookAndFeel (&look);
                     l.setEnabled (state.enabled);
                     l.setSize (320, height);
                     auto image = paintComponent (l);
                     // The label dies at the end of this call while the look goes on to the next
                     // cell, so the link is cut once the image is taken.
                     l.setLookAndFeel (nullptr);
                     return image;
                 } };
    };

    using Styler = std::function<void (juce::TextEditor&)>;
    // One look is shared by all the editor rows; what differs between them is the style function.
    auto& editorLook = *getQuenorTextEditorLNF (tree);
    const auto editor = [this, &editorLook] (const juce::String& name, Styler style, const juce::String& key,
                                             int height, bool multiLine = false) -> Item
    {
        // The style is copied into the painter, since it is passed as a temporary, and is run
        // again on a new editor for each cell.
        return { name, enabledOrNot,
                 [this, &editorLook, style, key, height, multiLine] (ButtonState state, int language)
                 {
                     juce::TextEditor e;
                     e.setLookAndFeel (&editorLook);
                     // The second argument asks for word wrap, which counts only when the editor
                     // is multi-line, so it can be true for both kinds.
                     e.setMultiLine (multiLine, true);
                     e.setSize (300, height);
                     // A view gives its editors one of the skin's faces; the styles that set one override it.
                     e.setFont (getQuenorRegularFont (14.0f, language));
                     // Must run after the default font, to be able to replace it, and before
                     // setText: a TextEditor applies its current font and text colour to text as
                     // it is inserted, so a style applied later would leave the text as it was.
                     style (e);
                     // Inserted last among the things that shape the text, when size, wrapping,
                     // font and colours are settled.
                     e.setText (text (key, language));
                     e.setEnabled (state.enabled);
                     auto image = paintComponent (e);
                     e.setLookAndFeel (nullptr);
                     return image;
                 } };
    };

    // A local look, declared before the item list because the painters keep a reference to it.
    QuenorScrollBarLNF thinBar (0.0f);
    const auto scrollBars = [&] (const juce::String& name, juce::LookAndFeel& look) -> Item
    {
        return { name, enabledOrNot,
                 [&look] (ButtonState state, int)
                 {
                     // Room for both bars in one cell. It starts out transparent, so the opaque
                     // pixels that writeSheet counts can come only from the look.
                     juce::Image image (juce::Image::ARGB, 120, 60, true);
                     juce::Graphics g (image);
                     // Never shown or laid out; drawScrollbar wants a bar as an argument, and the
                     // geometry is passed as numbers beside it.
                     juce::ScrollBar vertical (true), horizontal (false);
                     // The look decides the thickness, which is used as the width of the upright
                     // bar and the height of the level one.
                     const int width = look.getDefaultScrollbarWidth();
                     // The thumb starts at 10 and is 30 long, so it covers y 10 to 40 of the 60
                     // pixel track. The flag after it is mouse-over: a scroll bar has no disabled
                     // drawing here, so the disabled column is used to show hovering.
                     look.drawScrollbar (g, vertical, 4, 0, width, 60, true, 10, 30, ! state.enabled, false);
                     // Moves the drawing origin so the level bar can start at zero: its track
                     // covers x 20 to 110 of the image and its thumb, 20 to 70 along the track, x
                     // 40 to 90. From y 40 there are 20 pixels left, and a thicker bar would be
                     // cut off.
                     g.setOrigin (20, 40);
                     look.drawScrollbar (g, horizontal, 0, 0, 90, width, false, 20, 50, ! state.enabled, false);
                     return image;
                 } };
    };

    // The texts are borrowed from other controls by key for their length and script, not for their
    // meaning. Short ones go to large fonts and single lines, and the long message goes to the
    // multi-line editors, where wrapping has to show.
    const std::vector<Item> items {
        label ("QuenorTextLNFReg9", *getQuenorTextLNFReg9 (tree), "HV_TOUR_LINK_BUTTON", 14),
        label ("QuenorTextLNFReg14", *getQuenorTextLNFReg14 (tree), "SET_SUPPORT_BUTTON", 22),
        label ("QuenorTextLNFReg14grey", *getQuenorTextLNFReg14grey (tree), "SET_SUPPORT_BUTTON", 22),
        label ("QuenorTextLNFReg14blue", *getQuenorTextLNFReg14blue (tree), "SET_SUPPORT_BUTTON", 22),
        label ("QuenorTextLNFReg16", *getQuenorTextLNFReg16 (tree), "HV_SURROUND_CONFIG_BUTTON", 24),
        label ("QuenorTextLNFReg20", *getQuenorTextLNFReg20 (tree), "HV_SURROUND_CONFIG_BUTTON", 30),
        label ("QuenorTextLNFMed16", *getQuenorTextLNFMed16 (tree), "SET_HEADTRACKING_BUTTON", 24),
        label ("QuenorTextLNFMed26", *getQuenorTextLNFMed26 (tree), "SET_HEADTRACKING_BUTTON", 38),
        label ("QuenorTextLNFBold18", *getQuenorTextLNFBold18 (tree), "SET_SETTINGS_LABEL", 26),
        label ("QuenorTextLNFBold28", *getQuenorTextLNFBold28 (tree), "SET_SETTINGS_LABEL", 40),
        label ("QuenorTextLNFTagLine", *getQuenorTextLNFTagLine (tree), "FF_FINISH_BUTTON", 58),
        editor (
            "styleQuenorSearchEditor", [this] (juce::TextEditor& e) { styleQuenorSearchEditor (e, 30, tree); },
            "HV_HEADSET_MENU_BACK_BUTTON", 34),
        editor (
            "styleQuenorCentredEntryEditor", [this] (juce::TextEditor& e) { styleQuenorCentredEntryEditor (e, tree); },
            "FP_RESEND_BUTTON", 30),
        editor (
            "styleQuenorCentredAccentEditor",
            [this] (juce::TextEditor& e) { styleQuenorCentredAccentEditor (e, tree); }, "FP_RESEND_BUTTON", 30),
        editor (
            "styleQuenorCentredWhiteEditor", [] (juce::TextEditor& e) { styleQuenorCentredWhiteEditor (e); },
            "FP_RESEND_BUTTON", 30),
        editor (
            "styleQuenorInfoEditor16", [this] (juce::TextEditor& e) { styleQuenorInfoEditor16 (e, tree); },
            "WARN_FQ_EAR_SUBMISSION_INFO_MESSAGE", 60, true),
        editor (
            "styleQuenorInfoEditor9", [this] (juce::TextEditor& e) { styleQuenorInfoEditor9 (e, tree); },
            "WARN_FP_PIN_EXPIRED_MESSAGE", 20),
        editor (
            "styleQuenorInfoEditor12", [this] (juce::TextEditor& e) { styleQuenorInfoEditor12 (e, tree); },
            "WARN_FP_PIN_EXPIRED_MESSAGE", 24),
        editor (
            "styleQuenorInfoEditor12b", [this] (juce::TextEditor& e) { styleQuenorInfoEditor12b (e, tree); },
            "WARN_FP_PIN_EXPIRED_MESSAGE", 24),
        editor (
            "styleQuenorInfoEditor14", [this] (juce::TextEditor& e) { styleQuenorInfoEditor14 (e, tree); },
            "WARN_FP_PIN_EXPIRED_MESSAGE", 26),
        editor (
            "styleQuenorInfoEditorWhite16", [this] (juce::TextEditor& e) { styleQuenorInfoEditorWhite16 (e, tree); },
            "WARN_FP_PIN_EXPIRED_TITLE", 28),
        editor (
            "styleQuenorMultilineEditor11", [this] (juce::TextEditor& e) { styleQuenorMultilineEditor11 (e, tree); },
            "WARN_FQ_EAR_SUBMISSION_INFO_MESSAGE", 44, true),
        editor (
            "styleQuenorMultilineEditor14", [this] (juce::TextEditor& e) { styleQuenorMultilineEditor14 (e, tree); },
            "WARN_FQ_EAR_SUBMISSION_INFO_MESSAGE", 60, true),
        editor (
            "styleQuenorMultilineEditor14b", [this] (juce::TextEditor& e) { styleQuenorMultilineEditor14b (e, tree); },
            "WARN_FQ_EAR_SUBMISSION_INFO_MESSAGE", 60, true),
        editor (
            "styleQuenorInfoEditor20", [this] (juce::TextEditor& e) { styleQuenorInfoEditor20 (e, tree); },
            "WARN_FP_PIN_EXPIRED_TITLE", 32),
        editor (
            "styleQuenorHeadlineEditor26", [this] (juce::TextEditor& e) { styleQuenorHeadlineEditor26 (e, tree); },
            "WARN_FP_PIN_EXPIRED_TITLE", 40),
        editor (
            "styleQuenorHeadlineEditorBold16",
            [this] (juce::TextEditor& e) { styleQuenorHeadlineEditorBold16 (e, tree); }, "WARN_FP_PIN_EXPIRED_TITLE",
            28),
        editor (
            "applyQuenorTextEditorOutlineColours (editor look's outline)",
            [this] (juce::TextEditor& e)
            {
                // The order counts: the accent outline is set last, so it holds whatever outline
                // colour the two calls before it have put in.
                applyQuenorTextEditorOutlineColours (e, tree);
                styleQuenorMultilineEditor14 (e, tree);
                e.setColour (juce::TextEditor::outlineColourId, QuenorPalette::accent);
            },
            "SUS_ADD_USER_BUTTON", 34),
        scrollBars ("QuenorTextEditorLNF scroll bars (disabled column: hovered)", editorLook),
        scrollBars ("QuenorScrollBarLNF", thinBar),
    };

    writeSheet ("looks-text", "Labels, editors and scroll bars", items);
}

// Controls whose looks belong to a view and are not shared. The test therefore makes its own,
// re-colours them through themeChanged, and gives them the extra data a view would supply: font
// sizes, a value label and captions.
TEST_F (Gallery, CombosSlidersAndMenus)
{
    // The wrapper inherits the constructors of the look, so it is made from the tree just as the
    // plain look would be. The looks are declared before the item list, whose painters refer to
    // them.
    auto left = std::make_unique<Hoverable<QuenorComboBoxLeftLNF>> (tree);
    auto right = std::make_unique<Hoverable<QuenorComboBoxRightLNF>> (tree);
    auto settings = std::make_unique<Hoverable<QuenorComboBoxLeftSettingsLNF>> (tree);
    // Font sizes are set by the view that uses the look. The row names below repeat this one and
    // the camera's, so they need changing together.
    settings->fontSize = 14.0f;
    auto camera = std::make_unique<Hoverable<QuenorComboBoxCameraSelectorLNF>> (tree);
    camera->fontSize = 15.0f;

    QuenorLevelSliderLNF level (tree);
    QuenorSettingsLevelSliderLNF settingsSlider (tree);
    QuenorDistanceSliderLNF distance (tree);
    QuenorLambdaSliderLNF lambda (tree);
    // One label stands in for the value display of the four slider looks, which hold it by
    // pointer. Its text is fixed and does not follow the sliders.
    juce::Label value ({}, "75");
    // The casts give the list one element type; from three different pointer types the compiler
    // could not deduce it.
    for (auto* look : { static_cast<QuenorSettingsLevelSliderLNF*> (&settingsSlider),
                        static_cast<QuenorSettingsLevelSliderLNF*> (&distance),
                        static_cast<QuenorSettingsLevelSliderLNF*> (&lambda) })
        look->valueLabel = &value;
    level.valueLabel = &value;

    // The views re-colour their own combo and slider looks.
    themeChanged = [&] (int theme)
    {
        // Called by writeSheet once per theme, before the cells of that theme. The locals are
        // captured by reference, so the hook may run only while this test body does.
        left->applyTheme (theme);
        right->applyTheme (theme);
        settings->applyTheme (theme);
        camera->applyTheme (theme);
        // These functions get the tree and not the theme number, which is why writeSheet has to
        // store the theme in the tree before it calls the hook.
        applyQuenorLevelSliderThemeColours (level, tree);
        applyQuenorSettingsSliderThemeColours (settingsSlider, tree);
        applyQuenorDistanceSliderThemeColours (distance, tree);
        applyQuenorSettingsSliderThemeColours (lambda, tree);
    };

    // Pressed and on are left out, as the combo painter below reads only the over and enabled
    // flags. Three states in two languages give six cells in a row.
    const std::vector<NamedState> comboStates { { "normal", normalState },
                                                { "hovered", overState },
                                                { "disabled", disabledState } };
    // The look is a generic parameter because the painter sets its hovered field, which exists in
    // the wrapper and not in the looks' common base; each wrapper is a type of its own.
    const auto combo
        = [this, &comboStates] (const juce::String& name, auto& look, const juce::String& key, int width) -> Item
    {
        return { name, comboStates,
                 [this, &look, key, width] (ButtonState state, int language)
                 {
                     juce::ComboBox box;
                     box.addItem (text (key, language), 1);
                     // Selects the item by the id it was added with, so the box shows the text.
                     // Zero could not serve as an id: for a ComboBox it means that nothing is
                     // selected.
                     box.setSelectedId (1, juce::dontSendNotification);
                     box.setLookAndFeel (&look);
                     box.setSize (width, 30);
                     box.setEnabled (state.enabled);
                     // Set for each cell from its state, so a normal cell painted after a hovered
                     // one starts clean.
                     look.hovered = state.over;
                     auto image = paintComponent (box);
                     look.hovered = false;
                     box.setLookAndFeel (nullptr);
                     return image;
                 } };
    };

    // A menu opens in a window of its own, so its parts are drawn by calling the look directly,
    // background first and then the items over it.
    const auto menu = [this] (const juce::String& name, QuenorComboBoxLNF& look) -> Item
    {
        // One state only: the variants are shown side by side as items of the one menu, which
        // gives the row two cells, one per language.
        return { name,
                 { { "items", normalState } },
                 [this, &look] (ButtonState, int language)
                 {
                     // Height 4 + 4 x 24 + 8 = 108: a top margin of 4, four slots of 24, and 8
                     // left below the last item, which ends at y 100.
                     juce::Image image (juce::Image::ARGB, 180, 4 + 4 * 24 + 8, true);
                     juce::Graphics g (image);
                     look.drawPopupMenuBackground (g, image.getWidth(), image.getHeight());
                     // The empty key marks the separator at index 2 and is not looked up in the
                     // table.
                     const juce::String keys[] { "SS_MAP_SIZE_SMALL_BUTTON", "SS_MAP_SIZE_MEDIUM_BUTTON", "",
                                                 "SS_MAP_SIZE_LARGE_BUTTON" };
                     // Slots start at y 4, 28, 52 and 76. The first item is highlighted and the
                     // second ticked. The separator at 52 is just 8 high, but the slots keep their
                     // pitch of 24, so the last item still starts at 76.
                     for (int i = 0; i < 4; ++i)
                         look.drawPopupMenuItem (
                             g, { 2, 4 + i * 24, 176, i == 2 ? 8 : 24 }, i == 2, true, i == 0, i == 1, false,
                             keys[i].isEmpty() ? juce::String() : text (keys[i], language), {}, nullptr, nullptr);
                     return image;
                 } };
    };

    // The position is fixed per item and does not depend on the state, so the enabled and disabled
    // cells can be compared directly.
    const auto slider = [] (const juce::String& name, juce::LookAndFeel& look, int width, int height, double at) -> Item
    {
        return { name, enabledOrNot,
                 [&look, width, height, at] (ButtonState state, int)
                 {
                     juce::Slider s (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                     // Must precede setValue, which limits the value to the range in force: with
                     // the default range of 0 to 10, a value of 75 would end up as 10.
                     s.setRange (0.0, 100.0);
                     s.setValue (at, juce::dontSendNotification);
                     s.setLookAndFeel (&look);
                     s.setSize (width, height);
                     s.setEnabled (state.enabled);
                     auto image = paintComponent (s);
                     s.setLookAndFeel (nullptr);
                     return image;
                 } };
    };

    // The captions are fields of the looks and not of the sliders, so they have to be rewritten
    // whenever the language changes. Both looks are set each time, whichever of them is about to
    // paint.
    const auto withCaptions = [this, &distance, &lambda] (int language)
    {
        distance.labelFont = lambda.labelFont = getQuenorRegularFont (14.0f, 1);
        distance.leftText = text ("SA_DISTANCE_SLIDER_LABEL_LEFT", language);
        distance.rightText = text ("SA_DISTANCE_SLIDER_LABEL_RIGHT", language);
        lambda.leftText = text ("SHT_HT_SENSITIVITY_SLIDER_LABEL_LEFT", language);
        lambda.middleText = text ("SHT_HT_SENSITIVITY_SLIDER_LABEL_MIDDLE", language);
        lambda.rightText = text ("SHT_HT_SENSITIVITY_SLIDER_LABEL_RIGHT", language);
    };

    auto distanceItem = slider ("QuenorDistanceSliderLNF", distance, 400, 50, 30.0);
    // Wraps the painter made above. The capture copies the old function before the assignment
    // replaces it; a painter that looked up distanceItem.paint when called would call itself
    // without end.
    distanceItem.paint = [paint = distanceItem.paint, withCaptions] (ButtonState s, int language)
    {
        // First the captions, then the painting, because the look draws whatever text it holds at
        // that moment.
        withCaptions (language);
        return paint (s, language);
    };
    auto lambdaItem = slider ("QuenorLambdaSliderLNF", lambda, 400, 50, 35.0);
    // The same wrapping for the look with three captions; its middle one is set in withCaptions
    // too.
    lambdaItem.paint = [paint = lambdaItem.paint, withCaptions] (ButtonState s, int language)
    {
        withCaptions (language);
        return paint (s, language);
    };

    // The two wrapped items are copied in, so they must be complete by now; a change to the locals
    // after this would not reach the sheet.
    const std::vector<Item> items {
        combo ("QuenorComboBoxLeftLNF", *left, "SET_HEADTRACKING_BUTTON", 220),
        combo ("QuenorComboBoxRightLNF", *right, "SET_HEADTRACKING_BUTTON", 220),
        combo ("QuenorComboBoxLeftSettingsLNF (14 px)", *settings, "SUS_ZAV_CREATE_PROFILE_BUTTON", 260),
        combo ("QuenorComboBoxCameraSelectorLNF (15 px)", *camera, "FHT_CAM_FLIP_TOGGLE_BUTTON", 260),
        menu ("QuenorComboBoxLNF pop-up menu (highlighted, ticked, separator)", *left),
        slider ("QuenorLevelSliderLNF", level, 300, 40, 75.0),
        slider ("QuenorSettingsLevelSliderLNF", settingsSlider, 300, 40, 75.0),
        distanceItem,
        lambdaItem,
    };

    // Runs the hook set above as well as the painters, so the looks, the label and the state list
    // must all still be alive here.
    writeSheet ("looks-combos-sliders", "Combo boxes, their menus and sliders", items);

    for (auto* look : { static_cast<QuenorSettingsLevelSliderLNF*> (&settingsSlider),
                        static_cast<QuenorSettingsLevelSliderLNF*> (&distance),
                        static_cast<QuenorSettingsLevelSliderLNF*> (&lambda) })
        look->valueLabel = nullptr;
}

// Whole windows and tooltips, in the translated texts of real warnings. The alert windows are
// built and painted without being opened, so nothing waits for an answer, and the tooltip is
// measured and drawn by the look alone.
TEST_F (Gallery, AlertWindowsAndTooltips)
{
    auto background = std::make_unique<juce::DrawableComposite>();
    {
        // A stand-in for the skin's view background: a two-stop grey gradient.
        auto panel = std::make_unique<juce::DrawableRectangle>();
        // The path is given as a parallelogram because DrawableRectangle takes one; made from an
        // upright rectangle, it stays one of 620 by 617.
        panel->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 620.0f, 617.0f)));
        // Both ends of the gradient have x 0 and it is not radial, so the grey changes only from
        // top to bottom, over the full 617 pixels.
        panel->setFill (juce::FillType (
            juce::ColourGradient (QuenorPalette::grey22, 0.0f, 0.0f, QuenorPalette::grey1A, 0.0f, 617.0f, false)));
        // The composite deletes its children when it is destroyed, so release hands the panel over
        // to it; keeping the unique_ptr as owner would delete the panel twice.
        background->addAndMakeVisible (panel.release());
    }
    // Lends the background to a shared look that lives longer than this test body, which is why
    // the source is cleared again at the end.
    getQuenorAlertWindowLNF()->backgroundSource = [&background] { return background.get(); };

    const auto alert = [this] (const juce::String& name, juce::LookAndFeel& look) -> Item
    {
        // The state list is renamed to suit: only the enabled flag is read, and it concerns one of
        // the buttons and not the window.
        return { name,
                 { { "two buttons", normalState }, { "second disabled", disabledState } },
                 [this, &look] (ButtonState state, int language)
                 {
                     // The texts are fixed when the window is made, so each language needs a
                     // window of its own.
                     juce::AlertWindow window (text ("WARN_SETTINGS_DISABLE_DETECT_TITLE", language),
                                               text ("WARN_SETTINGS_DISABLE_DETECT_MESSAGE", language),
                                               juce::MessageBoxIconType::NoIcon);
                     // Set before the buttons are added, because an AlertWindow asks its look for
                     // button sizes while it lays itself out.
                     window.setLookAndFeel (&look);
                     // Kept in a variable because the same text is needed twice: to add the button
                     // and then to say which one is the primary.
                     const auto okText = text ("WARN_SETTINGS_DISABLE_DETECT_OK_BUTTON", language);
                     window.addButton (okText, 1);
                     window.addButton (text ("WARN_SETTINGS_DISABLE_DETECT_CANCEL_BUTTON", language), 0);
                     // Takes the window and the text of a button, so it has to follow the
                     // addButton call for that text.
                     markPrimaryAlertButton (&window, okText);
                     if (! state.enabled)
                         window.getChildComponent (window.getNumChildComponents() - 1)->setEnabled (false);
                     auto image = paintComponent (window);
                     // Cut before the window goes out of scope, since the look is used again for
                     // the next cell.
                     window.setLookAndFeel (nullptr);
                     return image;
                 } };
    };

    // Needs no component: the look gives the size of a tooltip and also draws it. One state in two
    // languages makes a row of two cells.
    const Item tooltip { "QuenorAlertWindowLNF tooltip",
                         { { "tooltip", normalState } },
                         [this] (ButtonState, int language)
                         {
                             auto& look = *getQuenorAlertWindowLNF();
                             const auto tip = text ("HV_SONAR_WINDOW_BUTTON_TOOLTIP", language);
                             // Only the size of the result is used; the position would depend on
                             // the mouse, given here as the origin. The area of 1000 by 1000 is
                             // the space the tooltip has to fit in.
                             const auto bounds = look.getTooltipBounds (tip, {}, { 0, 0, 1000, 1000 });
                             juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
                             juce::Graphics g (image);
                             // Gets the same text and size that were measured, so the drawing
                             // fills the image; another text could be cut off or leave a gap.
                             look.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
                             return image;
                         } };

    const std::vector<Item> items {
        alert ("QuenorAlertWindowLNF (stand-in background)", *getQuenorAlertWindowLNF()),
        alert ("QuenorKeyMapAlertWindowLNF", *getQuenorKeyMapAlertWindowLNF()),
        tooltip,
    };

    writeSheet ("looks-alerts", "Alert windows and tooltips", items);
    // Follows the last painting and comes before the background is destroyed, so the look is not
    // left with a source that refers to a dead local.
    getQuenorAlertWindowLNF()->backgroundSource = nullptr;
}

} // namespace ambiro
