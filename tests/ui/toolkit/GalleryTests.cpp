// Every screen of the skin in both themes, with each internal notice, under
// the private Xvfb: one PNG per view, theme and language, and a contact sheet
// of them all (ImageMagick's montage) in the test artefacts. Look at them.
#include "core/CompletingTypeface.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/main/MainComponent.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/QuenorTitledView.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

#include <gtest/gtest.h>

#include <set>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
// Puts the real main component in a desktop window, so the views are laid out and shown as in the
// program. The window has no native frame and a title bar of height 0.
struct GalleryWindow final : juce::DocumentWindow
{
    explicit GalleryWindow (juce::ValueTree state) : juce::DocumentWindow ("Gallery", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setResizeLimits (100, 100, 4000, 4000);
        // The window takes ownership of the component and, because of the true, sizes itself to
        // fit it.
        setContentOwned (new MainComponent (state), true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    // The cast holds because the constructor installs a MainComponent and nothing here replaces
    // it. With other content, the null result would be dereferenced.
    MainComponent& getMain() { return *dynamic_cast<MainComponent*> (getContentComponent()); }
};

/** Every character of the text has a glyph in the font's face. */
bool drawsEveryCharacter (const juce::Font& font, const juce::String& text)
{
    // Only this typeface class can answer the question per character, so a font with any other
    // face counts as a failure.
    auto* face = dynamic_cast<CompletingTypeface*> (font.getTypefacePtr().get());
    if (face == nullptr)
        return false;

    // getAndAdvance moves the pointer on, so each pass takes one whole character, including those
    // stored in several bytes. An empty text passes.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! face->drawsCharacter (p.getAndAdvance()))
            return false;
    return true;
}

/** The lines the text takes in the width, as the label lays it out. */
int linesNeeded (const juce::Font& font, const juce::String& text, float width)
{
    // Lets the framework wrap the text and then counts changes of baseline from glyph to glyph.
    // The first line sits at baseline 0, so the start value of -1 makes it count. Baselines 0, 0,
    // 14 give two lines, and an empty text gives none. The width is kept at 1 or more, since
    // callers may subtract a margin from a narrow control.
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, juce::jmax (1.0f, width), juce::Justification::centred);
    int lines = 0;
    float lastY = -1.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (const auto y = glyphs.getGlyph (i).getBaselineY(); y != lastY)
            ++lines, lastY = y;
    return lines;
}

/** Checks what a player would see: a picture, and every text whole. */
void expectShownWhole (MainComponent& main, int viewId, const juce::String& context)
{
    auto& view = *main.getViews().at (viewId);
    // A failed ASSERT leaves only this helper. The calling test goes on and still saves the
    // screenshot of the view in question.
    ASSERT_TRUE (view.isVisible()) << context;

    // Samples every third pixel in both directions of the whole main component. More than 20
    // distinct colours are required, which a view that shows only a flat fill does not reach.
    const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 20u) << context << ": blank";

    if (auto* titled = dynamic_cast<QuenorTitledView*> (&view))
    {
        const auto& title = titled->getTitleLabel();
        EXPECT_TRUE (title.getText().isNotEmpty()) << context;
        EXPECT_TRUE (drawsEveryCharacter (title.getFont(), title.getText())) << context << ": " << title.getText();
        // The title is measured as one unwrapped line, so it has to fit the label's width without
        // being shortened.
        EXPECT_LE (title.getFont().getStringWidthFloat (title.getText()), (float) title.getWidth()) << context;
    }

    const auto& ribbon = view.notificationRibbonInternal;
    ASSERT_TRUE (ribbon.isVisible()) << context;
    // An empty rectangle inside the view also passes this check, which the Sonar case below
    // depends on.
    EXPECT_TRUE (view.getLocalBounds().contains (ribbon.getBounds())) << context;

    // The Sonar overlay is too small for a notice: the screens show them.
    if (viewId == sonarView)
    {
        EXPECT_TRUE (ribbon.getBounds().isEmpty()) << context;
        return;
    }
    // The casts here and below only satisfy signatures that take non-const references. The checks
    // read fonts and texts and change nothing.
    auto& look = const_cast<NotificationRibbonInternal&> (ribbon).getRibbonLookAndFeel();

    if (ribbon.ribbonLabel.isVisible() && ribbon.ribbonLabel.getText().isNotEmpty())
    {
        auto& label = const_cast<juce::Label&> (ribbon.ribbonLabel);
        const auto font = look.getLabelFont (label);
        // The number of whole lines that fit, and at least one. A label 40 pixels high with a font
        // 15 pixels high has room for 40 / 15 = 2.67, cut to 2 lines.
        const auto available = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
        EXPECT_TRUE (drawsEveryCharacter (font, label.getText())) << context;
        EXPECT_LE (linesNeeded (font, label.getText(), (float) label.getWidth()), available)
            << context << ": " << label.getText() << " in " << label.getWidth();
    }

    for (auto* button : { &ribbon.urlButton, &ribbon.changeViewStateButton })
        if (button->isVisible())
        {
            const auto font = look.getTextButtonFont (const_cast<juce::TextButton&> (*button), button->getHeight());
            EXPECT_TRUE (drawsEveryCharacter (font, button->getButtonText())) << context;
            // Eight pixels of the width are kept free of text, so a button 100 pixels wide wraps
            // its text at 92. Two lines at most are accepted, whatever the button's height.
            EXPECT_LE (linesNeeded (font, button->getButtonText(), (float) button->getWidth() - 8.0f), 2)
                << context << ": " << button->getButtonText() << " in " << button->getWidth();
        }
}
juce::File writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = getArtifactFolder().getChildFile (name + ".png");
    // A FileOutputStream appends to a file that already exists. Without this, a new picture would
    // land behind the bytes of the one from an earlier run. The stream closes when the function
    // returns, so the caller gets a finished file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace

TEST (Gallery, SkinArtInBothThemes)
{
    using D = QuenorSkinDrawable;
    // The second member becomes part of the PNG's file name, so each has to be unique or one
    // picture would replace another.
    const std::pair<D, const char*> slots[] {
        { D::skinViewBackground, "view-background" },
        { D::skinHomeBackground, "home-background" },
        { D::skinStoreBackground, "store-background" },
        { D::skinFooterBackground, "footer-background" },
        { D::skinFooterBadge, "footer-badge" },
        { D::skinSidePanel, "side-panel" },
        { D::skinHomeSidePanel, "home-side-panel" },
        { D::skinLogo, "logo" },
        { D::skinSettingsGlyph, "settings-glyph" },
        { D::skinUpdateBackground, "update-background" },
        { D::skinHeadTrackingOnImage, "head-tracking-on" },
        { D::skinHeadTrackingOffImage, "head-tracking-off" },
    };

    juce::ValueTree state (Keys::root);
    QuenorSkin skin (state);
    juce::StringArray pictures;

    for (const int theme : { 1, 0 })
    {
        // The selection comes before any drawable is fetched, and the pointers are fetched anew
        // for each theme rather than kept from the one before.
        selectQuenorSkinDrawablesForTheme (theme);

        for (const auto& [slot, name] : slots)
        {
            // At twice the size, on a neutral ground, as a 2x display shows it.
            auto* drawable = getQuenorSkinDrawable (slot);
            ASSERT_NE (drawable, nullptr) << name;
            const auto bounds = drawable->getDrawableBounds();
            // Doubles the size unless the longer side would then pass 600 pixels. A 100 x 40
            // drawing is scaled by 2 to 200 x 80, and a 1200 x 800 one by 0.5 to 600 x 400. The 8
            // extra pixels become a margin of 4 on each side.
            const auto scale = juce::jmin (2.0f, 600.0f / juce::jmax (bounds.getWidth(), bounds.getHeight()));
            juce::Image image (juce::Image::ARGB, juce::roundToInt (bounds.getWidth() * scale) + 8,
                               juce::roundToInt (bounds.getHeight() * scale) + 8, true);
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff808080));
            drawable->drawWithin (g, image.getBounds().reduced (4).toFloat(), juce::RectanglePlacement::centred, 1.0f);

            EXPECT_GT (countOpaquePixels (image), 0) << name;
            pictures.add (writePng (image, "skin-art-" + juce::String (theme == 1 ? "dark-" : "light-") + name)
                              .getFullPathName());
        }
    }

    EXPECT_EQ (writeContactSheet (pictures, 6, "300x300+4+4", "skin-art-contact-sheet.png"), juce::String());
    // The looks are singletons and would outlive this test, so they are destroyed for the next one
    // to start with its own.
    LookAndFeelSingletons::destroyAll();
}

TEST (Gallery, SwitchAndTitleBarLooks)
{
    juce::ValueTree state (Keys::root);
    QuenorSkin skin (state);
    // The table has to be in place before localise is called for the caption below.
    installLocalisationTable (UILanguages::english);

    juce::Label lower, upper;
    lower.setText (localise ("SHT_HEADLINE_LABEL"), juce::dontSendNotification);
    upper.setText ("Webcam", juce::dontSendNotification);
    auto* headTracking = getQuenorHeadTrackingButtonLNF (state);
    // The look keeps plain pointers to these local labels. They stay valid for all the drawing
    // here, and the looks are destroyed at the end of the test while the labels still exist.
    headTracking->lowerCaptionLabel = &lower;
    headTracking->upperCaptionLabel = &upper;

    juce::Image sheet (juce::Image::ARGB, 640, 330, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1a1a1a));

    // Draws one control through a temporary button of the area's size. The looks draw from the
    // button's own origin, so the origin is moved to the area's position. The saved state restores
    // it on return, as the offsets of successive controls would otherwise add up.
    const auto draw =
        [&g] (juce::LookAndFeel& look, juce::Rectangle<int> area, const juce::String& text, bool on, bool over = false)
    {
        juce::TextButton button (text);
        button.setButtonText (text);
        button.setSize (area.getWidth(), area.getHeight());
        button.setToggleState (on, juce::dontSendNotification);
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (area.getPosition());
        look.drawButtonBackground (g, button, {}, over, false);
    };

    for (const auto on : { false, true })
    {
        // The off state fills the left half of the 640-pixel sheet and the on state the right
        // half, with the same offsets. The pixel comparison below depends on this distance of
        // exactly 320.
        const auto x = on ? 320 : 0;
        draw (*headTracking, { x + 10, 10, 150, 135 }, {}, on);
        // The language is changed between two drawings of the same kind of switch, so the sheet
        // shows its English and its Japanese form one above the other.
        state.setProperty (Keys::UILanguage, UILanguages::english, nullptr);
        draw (*getQuenorToggleSwitchMainLNF (state), { x + 170, 20, 140, 50 }, "Spatial audio", on);
        state.setProperty (Keys::UILanguage, UILanguages::japanese, nullptr);
        draw (*getQuenorToggleSwitchMainLNF (state), { x + 170, 80, 140, 50 },
              juce::String::fromUTF8 ("空間オーディオ"), on);
        draw (*getQuenorPrimaryToggleSwitchRightLNF (state), { x + 10, 160, 300, 40 }, "Launch on start", on);
        draw (*getQuenorSecondaryToggleSwitchRightLNF (state), { x + 10, 210, 300, 40 }, "Show the edge panel", on);
        // For the title bar buttons the flag is passed twice, as toggle state and as mouse over.
        // Their right half therefore shows the hovered look.
        draw (*getQuenorCloseWindowButtonLNF(), { x + 10, 270, 25, 25 }, {}, on, on);
        draw (*getQuenorMinimizeWindowButtonLNF(), { x + 40, 270, 25, 25 }, {}, on, on);
        draw (*getCloseWindowButtonLNF(), { x + 80, 270, 25, 25 }, {}, on, on);
        draw (*getMinimizeWindowButtonLNF(), { x + 110, 270, 25, 25 }, {}, on, on);
    }

    // What the eye checks first: each control shows whether it is on. The
    // off half of the sheet and the on half differ inside every control.
    const juce::Rectangle<int> controls[] = { { 10, 10, 150, 135 }, { 170, 20, 140, 50 }, { 170, 80, 140, 50 },
                                              { 10, 160, 300, 40 }, { 10, 210, 300, 40 }, { 10, 270, 25, 25 },
                                              { 40, 270, 25, 25 },  { 80, 270, 25, 25 },  { 110, 270, 25, 25 } };
    // These rectangles repeat the positions of the drawing calls for the left half, so moving a
    // control means changing both places.
    for (const auto& area : controls)
    {
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differing += sheet.getPixelAt (x, y) != sheet.getPixelAt (x + 320, y) ? 1 : 0;
        // More than a fiftieth of the area has to differ. For 150 x 135 that is over 405 pixels.
        // For 25 x 25 the division gives 12, so at least 13 are needed.
        EXPECT_GT (differing, area.getWidth() * area.getHeight() / 50) << "off and on look alike at " << area.toString();
    }

    EXPECT_TRUE (writePng (sheet.rescaled (1280, 660), "looks-switches-and-title-bar").existsAsFile());
    // The translation table is global to the process and would otherwise still translate texts in
    // later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    LookAndFeelSingletons::destroyAll();
}

TEST (Gallery, EveryViewInBothThemesWithEachNotice)
{
    juce::StringArray pictures;

    struct Pass
    {
        int theme, language;
        const char* name;
    };

    const Pass passes[] { { 1, UILanguages::english, "dark" },
                          { 0, UILanguages::english, "light" },
                          { 1, UILanguages::japanese, "dark-ja" },
                          { 0, UILanguages::japanese, "light-ja" } };

    // Four passes over 16 views give 64 pictures. Each pass builds its own state and window, so no
    // setting or layout carries over from the theme or language before.
    for (const auto& pass : passes)
    {
        juce::ValueTree state (Keys::root);
        state.setProperty (Keys::UITheme, pass.theme, nullptr);
        state.setProperty (Keys::UILanguage, pass.language, nullptr);
        state.setProperty (Keys::ViewState, homeView, nullptr);
        // Theme, language and table are all set before the window is built, so components that
        // read them while being constructed already get the right values.
        installLocalisationTable (pass.language);

        auto window = std::make_unique<GalleryWindow> (state);
        auto& main = window->getMain();
        // Building the main component has to carry the theme from the state into this global,
        // which nothing in the test sets directly.
        EXPECT_EQ (currentUITheme, pass.theme);

        for (int id = 1; id <= 16; ++id)
        {
            // English cycles the four notices; Japanese the no-audio and the no-HRTF ones.
            const auto kind = pass.language == UILanguages::japanese ? (id % 2 == 0 ? 2 : 4) : (id - 1) % 4 + 1;
            // In English, views 1 to 4 get notices 1 to 4 and view 5 starts again at 1. In
            // Japanese, odd views get 4 and even views get 2.
            state.setProperty (Keys::TEMP_internalNotification, kind, nullptr);
            state.setProperty (Keys::TEMP_internalRibbonShow, true, nullptr);
            // The test switches views only through the state, never by calling the main component.
            // The notice is set first, so it is already there when the view appears.
            state.setProperty (Keys::ViewState, id, nullptr);
            // Gives updates that arrive through the message queue time to run before anything is
            // measured or captured.
            pumpMessages (30);

            const auto context
                = juce::String (pass.name) + " view " + juce::String (id) + " notice " + juce::String (kind);
            expectShownWhole (main, id, context);

            // The number is padded to two digits, as in gallery-dark-03, so that the files sort in
            // view order.
            const auto name = "gallery-" + juce::String (pass.name) + "-" + juce::String (id).paddedLeft ('0', 2);
            const auto file = saveComponentScreenshot (main, name);
            EXPECT_TRUE (file.existsAsFile()) << name;
            pictures.add (file.getFullPathName());
        }

        // The window goes before the next pass installs another table, and after the last pass
        // before the looks are destroyed.
        window.reset();
    }

    // The contact sheet: every picture, labelled by its file name.
    EXPECT_EQ (writeContactSheet (pictures, 6, "310x309+4+4", "gallery-contact-sheet.png"), juce::String());

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The framework's default look is cleared first, so that it cannot still point to one of the
    // singletons when they are destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    LookAndFeelSingletons::destroyAll();
}

} // namespace ambiro
