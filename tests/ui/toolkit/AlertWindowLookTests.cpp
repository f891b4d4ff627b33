/*
 * Paints alert windows, captions, tooltips and editor outlines through the alert looks into
 * images, then checks single pixels, pixel counts and the bounds of coloured areas. A fixture
 * builds a two-button alert, hands it a look it doesn't own and takes the look away again before
 * the alert dies. The looks come from accessor functions and the tests never delete them, so a
 * test that changes one sets it back before it ends. Only the editor test puts a window on screen,
 * because keyboard focus can't be had without one.
 */
#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
using namespace test;

namespace
{
using AlertWindowLooks = LooksTest;

/** An alert as the program makes one: no icon, two buttons, the first marked primary. */
struct AlertFixture
{
    // The look goes on before the buttons, since JUCE asks the alert's current look for the button
    // height as each button is added. The primary mark comes last because it finds its button by
    // caption. The look is only referred to, so it must outlive the fixture.
    explicit AlertFixture (juce::LookAndFeel& look, const juce::String& message = "The message of the alert.")
        : alert ("The title", message, juce::MessageBoxIconType::NoIcon)
    {
        alert.setLookAndFeel (&look);
        alert.addButton ("OK", 1);
        alert.addButton ("Cancel", 0);
        markPrimaryAlertButton (&alert, "OK");
    }

    // Drops the reference to the look while the alert is still whole.
    ~AlertFixture() { alert.setLookAndFeel (nullptr); }

    // Searches the alert's direct children and returns the first text button with exactly this
    // caption, or null if there is none. The alert keeps ownership.
    juce::TextButton* button (const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    juce::AlertWindow alert;
};

} // namespace

TEST_F (AlertWindowLooks, PrimaryAndOtherButtonsTextAndFrame)
{
    auto& look = *getQuenorAlertWindowLNF();
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 32);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr(), getTypeface (TypefaceSlot::gothamBold));
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 14.0f);
    EXPECT_EQ (look.getAlertWindowFont().getTypefacePtr(), getTypeface (TypefaceSlot::gothamRegular));

    auto background = makeFilledDrawable (QuenorPalette::grey55, 620.0f, 617.0f);
    // The lambda reads the local pointer afresh at each call, so resetting that pointer later
    // makes the source return null without touching the look.
    look.backgroundSource = [&background] { return background.get(); };

    AlertFixture fixture (look);
    auto* ok = fixture.button ("OK");
    auto* cancel = fixture.button ("Cancel");
    ASSERT_NE (ok, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (ok->getName(), StateDefaults::primaryButtonName);
    EXPECT_EQ (ok->getHeight(), 32);

    const auto image = paintComponent (fixture.alert);
    // Samples the middle column three pixels above the button's bottom edge, which keeps clear of
    // the caption: in a 32-pixel button that is row 29.
    const auto fillOf = [&image] (juce::Component* b)
    { return image.getPixelAt (b->getX() + b->getWidth() / 2, b->getY() + b->getHeight() - 3); };

    // The primary pill is the primary look's (grey fill); every other button the tertiary's (black, light theme).
    EXPECT_COLOUR_NEAR (fillOf (ok), 0xff3b3b3b);
    EXPECT_COLOUR_NEAR (fillOf (cancel), 0xff000000);

    // The skin's background, then a crisp 1-px accent frame on the third pixel in.
    const int w = fixture.alert.getWidth(), h = fixture.alert.getHeight();
    // Columns 1, 2 and 3 are read at half height: background, frame, background. That pins the
    // frame to exactly one unblurred pixel. Column w - 3 is its mirror image, the third pixel from
    // the right.
    EXPECT_COLOUR_NEAR (image.getPixelAt (1, h / 2), 0xff555555);
    EXPECT_COLOUR_NEAR (image.getPixelAt (2, h / 2), 0xff50f8f1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (w - 3, h / 2), 0xff50f8f1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (3, h / 2), 0xff555555);

    // The title in white, below the top 30 pixels.
    const auto title = boundsOfColour (image.getClippedImage ({ 3, 3, w - 6, 60 }), juce::Colours::white, 30);
    // The clipped image starts at (3, 3) to leave the frame out, so its rows are three less than
    // the alert's: a title found at row 27 there stands at row 30.
    EXPECT_GE (title.getY() + 3, 30);

    // Once the skin has freed its picture, the alert draws none (and nothing fails); the window is still
    // painted all over, as an opaque window must be.
    background.reset();
    const auto without = paintComponent (fixture.alert);
    // With a null picture the look falls back to a plain dark fill, and the frame is still drawn
    // over it.
    EXPECT_COLOUR_NEAR (without.getPixelAt (1, h / 2), 0xff1a1a1a);
    EXPECT_EQ (countPixels (without, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0);
    EXPECT_COLOUR_NEAR (without.getPixelAt (2, h / 2), 0xff50f8f1);
    // The source refers to a local of this test, so it must be gone from the look before the test
    // returns.
    look.backgroundSource = nullptr;
}

TEST_F (AlertWindowLooks, DisabledCaptionFadesAndSmallAlertsDoNotFail)
{
    auto& look = *getQuenorAlertWindowLNF();
    juce::TextButton button ("Retry");
    button.setLookAndFeel (&look);
    button.setSize (120, 32);

    // The caption is drawn alone on a transparent image, so whatever pixels appear belong to the
    // text and their alpha is the caption's own.
    juce::Image caption (juce::Image::ARGB, 120, 32, true);
    {
        juce::Graphics g (caption);
        look.drawButtonText (g, button, false, false);
    }
    // Alpha is forced to full so that only the colour is compared; antialiasing may leave even the
    // strongest pixel slightly transparent.
    EXPECT_COLOUR_NEAR (strongestPixel (caption).withAlpha ((juce::uint8) 0xff), 0xffffffff);

    button.setEnabled (false);
    juce::Image faded (juce::Image::ARGB, 120, 32, true);
    {
        juce::Graphics g (faded);
        look.drawButtonText (g, button, false, false);
    }
    // 0x3f is 63 of 255, about a quarter; 61 to 65 pass.
    EXPECT_NEAR (strongestPixel (faded).getAlpha(), 0x3f, 2);
    button.setLookAndFeel (nullptr);

    // A 40 x 60 alert leaves its text no room and draws only its frame.
    AlertFixture fixture (look);
    fixture.alert.setSize (40, 60);
    // The layout is made 200 pixels wide for an alert of 40, and the text area passed to the look
    // is empty.
    juce::TextLayout layout;
    juce::AttributedString text ("A long message that cannot fit");
    layout.createLayout (text, 200.0f);
    juce::Image small (juce::Image::ARGB, 40, 60, true);
    juce::Graphics g (small);
    look.drawAlertBox (g, fixture.alert, {}, layout);
    EXPECT_COLOUR_NEAR (small.getPixelAt (2, 30), 0xff50f8f1);

    // A window is at least 1 x 1: the smallest alert paints its own pixel and nothing beyond, whichever look.
    fixture.alert.setSize (0, 0);
    // The casts give both entries one pointer type, without which the braced list could not be
    // deduced.
    for (juce::LookAndFeel* alertLook :
         { static_cast<juce::LookAndFeel*> (&look), static_cast<juce::LookAndFeel*> (getQuenorKeyMapAlertWindowLNF()) })
    {
        juce::Image untouched (juce::Image::ARGB, 40, 60, true);
        {
            juce::Graphics into (untouched);
            alertLook->drawAlertBox (into, fixture.alert, {}, layout);
        }
        // The image is far larger than the alert, so paint that spills over the edge is counted: a
        // 1 x 1 alert may leave one opaque pixel at most.
        EXPECT_LE (countOpaquePixels (untouched), fixture.alert.getWidth() * fixture.alert.getHeight());
    }
}

TEST_F (AlertWindowLooks, KeyMapAlertIsABlackBoxWithAGreyFrame)
{
    auto& keyMap = *getQuenorKeyMapAlertWindowLNF();
    // The cast brings both pointers to one type, so this compares addresses: the two looks are
    // separate objects.
    EXPECT_NE (static_cast<QuenorAlertWindowLNF*> (&keyMap), getQuenorAlertWindowLNF());

    AlertFixture fixture (keyMap);
    const auto image = paintComponent (fixture.alert);
    const int h = fixture.alert.getHeight();
    // The frame sits on the third pixel as in the ordinary alert, with black on both sides of it.
    EXPECT_COLOUR_NEAR (image.getPixelAt (2, h / 2), 0xffafafaf);
    EXPECT_COLOUR_NEAR (image.getPixelAt (4, h / 2), 0xff000000);
    EXPECT_COLOUR_NEAR (image.getPixelAt (1, h / 2), 0xff000000);
}

TEST_F (AlertWindowLooks, ThemeOfTheAlertLookAndItsTooltips)
{
    auto& look = *getQuenorAlertWindowLNF();
    using Scheme = juce::LookAndFeel_V4::ColourScheme;

    EXPECT_EQ (look.scheme.getUIColour (Scheme::defaultFill), QuenorPalette::white);
    // Red is a marker neither theme sets: if it survives a call, applyTheme left the colours
    // alone. Theme 2 keeps it and theme 1 replaces it, so theme 1 must come last, which also
    // clears the red from the look.
    look.textColour = look.frameColour = juce::Colours::red;
    look.applyTheme (2);
    EXPECT_EQ (look.frameColour, juce::Colours::red);

    look.applyTheme (1);
    EXPECT_EQ (look.scheme.getUIColour (Scheme::defaultText), QuenorPalette::white);
    EXPECT_EQ (look.frameColour, QuenorPalette::accent);
    EXPECT_EQ (look.findColour (juce::AlertWindow::textColourId), QuenorPalette::white);

    // Tooltips: the scheme's colours, a square outline, and a face that draws Japanese.
    juce::Image tip (juce::Image::ARGB, 300, 40, true);
    {
        juce::Graphics g (tip);
        look.drawTooltip (g, juce::String::fromUTF8 ("ソナーマップのウィンドウを表示します"), 300, 40);
    }
    const auto background = look.findColour (juce::TooltipWindow::backgroundColourId);
    const auto outline = look.findColour (juce::TooltipWindow::outlineColourId);
    // The corner pixel shows the outline laid over the background. A rounded outline would leave
    // it transparent.
    EXPECT_COLOUR_NEAR (tip.getPixelAt (0, 0), background.overlaidWith (outline).getARGB());
    EXPECT_GT (countPixels (tip, [background] (juce::Colour c) { return ! near (c, background, 40); }), 300);
}

TEST_F (AlertWindowLooks, EditorsInsideAlertsGetNoOutlineAndFocusedOnesTheirFocusedColour)
{
    auto& look = *getQuenorTextEditorLNF (juce::ValueTree (StateKeys::root));

    // Draws only the outline, on a transparent image of the editor's size, so an editor without an
    // outline yields no opaque pixel.
    const auto outline = [&look] (juce::TextEditor& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        look.drawTextEditorOutline (g, editor.getWidth(), editor.getHeight(), editor);
        return image;
    };

    juce::TextEditor editor;
    editor.setSize (120, 30);
    // Two distinct colours tell which of the outlines was drawn.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff112233));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff445566));

    {
        juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
        alert.addCustomComponent (&editor);
        EXPECT_EQ (countOpaquePixels (outline (editor)), 0);
        // The alert doesn't own a custom component. Taking it out here frees the editor to join
        // the next window.
        alert.removeCustomComponent (0);
    }

    // Focus needs a window on screen.
    juce::Component window;
    window.setBounds (100, 100, 200, 80);
    window.addAndMakeVisible (editor);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    window.toFront (true);
    editor.grabKeyboardFocus();

    // Focus is granted by the window manager in its own time, so messages are pumped until it
    // arrives or the wait runs out. Without it the test is skipped, not failed, and the window is
    // taken down first.
    if (! pumpMessagesUntil ([&editor] { return editor.hasKeyboardFocus (true); }, 3000))
    {
        window.removeFromDesktop();
        GTEST_SKIP() << "the window manager gave no keyboard focus";
    }

    EXPECT_COLOUR_NEAR (outline (editor).getPixelAt (60, 0), 0xff445566);
    // Nothing here moves the focus, yet a read-only editor goes back to the ordinary outline
    // colour.
    editor.setReadOnly (true);
    EXPECT_COLOUR_NEAR (outline (editor).getPixelAt (60, 0), 0xff112233);
    window.removeFromDesktop();
}

} // namespace ambiro
