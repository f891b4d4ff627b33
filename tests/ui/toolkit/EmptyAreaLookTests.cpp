/*
 * Calls the drawing routines of the toolkit's looks with zero or negative sizes and expects no
 * opaque pixel. Most calls go through drawsNothing, whose image is larger than the area given, so
 * paint that strays outside that area is caught. Buttons come first, in five states each, then
 * routines that take their sizes as arguments, then components without bounds. Several looks are
 * shared objects reached through getters, so a colour or picture source set on one stays in force
 * for later calls.
 */
#include "core/StateKeys.h"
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
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SliderLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"
#include "ui/toolkit/TextLNF.h"

namespace ambiro
{
using namespace test;

namespace
{
using EmptyAreas = LooksTest;

/** Runs the drawing into a transparent 60 x 60 image and says whether it stayed untouched. */
bool drawsNothing (const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        // The graphics context ends with this inner scope, so whatever it finishes on destruction
        // is in the image before the pixels are counted.
        juce::Graphics g (image);
        draw (g);
    }
    return countOpaquePixels (image) == 0;
}
} // namespace

TEST_F (EmptyAreas, EveryLookGivenNoAreaDrawsNothing)
{
    const juce::ValueTree tree (StateKeys::root);
    // The getter is called again in the table below and must return this same object for the
    // colour to matter. White makes a badge that does draw visible on the transparent image.
    getQuenorAlertIconLNF (tree)->badgeColour = juce::Colours::white;
    auto picture = createGlyphDrawable (IconGlyph::gear, juce::Colours::white);
    // The callback captures the local picture by reference and hands out a bare pointer, while the
    // picture stays owned here. It has to be taken off the shared look before this test returns.
    getQuenorLogoButtonLNF()->logoSource = [&picture] { return picture.get(); };
    QuenorAlertButtonLNF alertButton (createGlyphDrawable (IconGlyph::question, juce::Colours::white));
    QuenorFloatingCloseButtonLNF close (juce::Colours::white, juce::Colours::white, createCloseGlyph());
    QuenorColorButtonLNF swatch (juce::Colours::white);

    // The table holds plain pointers and owns nothing. The last entries but one point to the local
    // looks above, which therefore have to outlive the loops.
    const std::initializer_list<std::pair<const char*, juce::LookAndFeel*>> buttonLooks {
        { "primary", getQuenorPrimaryButtonLNF (tree) },
        { "radio", getQuenorRadioButtonLNF (tree) },
        { "link", getQuenorPrimaryLinkButtonLNF (tree) },
        { "link with background", getQuenorTertiaryLinkButtonWithBackgroundLNF (tree) },
        { "tab", getQuenorTabNavButtonLNF (tree) },
        { "logo", getQuenorLogoButtonLNF() },
        { "sonar", getQuenorSonarButtonLNF() },
        { "help", getQuenorHelpButtonLNF() },
        { "small help", getQuenorHelpButtonSmallLNF() },
        { "mode", getQuenorModeAwakenButtonRoundLNF() },
        { "ring", getModeAwakenButtonRingLNF() },
        { "social", getQuenorTwitchButtonLNF() },
        { "driver social", getTwitchButtonLNF() },
        { "help submit", getHelpSubmitImageButtonLNF() },
        { "badge", getQuenorAlertIconLNF (tree) },
        { "large badge", getQuenorAlertIconLargeLNF (tree) },
        { "alert button", &alertButton },
        { "close", &close },
        { "swatch", &swatch },
        { "alert window", getQuenorAlertWindowLNF() },
    };

    // A button of no size, in every state, through the component as a view paints it and straight into a bigger image.
    for (const auto& [name, look] : buttonLooks)
        for (const auto state : { normalState, overState, downState, onState, disabledState })
        {
            EXPECT_EQ (countOpaquePixels (paintTextButton (*look, "Text", 0, 0, state)), 0) << name;

            juce::TextButton button ("Text");
            button.setSize (0, 0);
            // The state is put on the button for looks that ask the component itself. The over and
            // down flags are passed separately below, because the drawing calls take them as
            // arguments.
            setButtonState (button, state);
            EXPECT_TRUE (drawsNothing (
                [&] (juce::Graphics& g)
                {
                    // Called directly, the look has no empty component clip to hide behind. A fill
                    // or text drawn at a fixed minimum size would show up in the 60 x 60 image.
                    look->drawButtonBackground (g, button, juce::Colours::red, state.over, state.down);
                    look->drawButtonText (g, button, state.over, state.down);
                }))
                << name;
        }

    // Routines that take their sizes as arguments, given none or less than none.
    auto& editorLook = *getQuenorTextEditorLNF (tree);
    QuenorScrollBarLNF thinBar (0.0f);
    QuenorComboBoxLeftLNF combo (tree);
    juce::TextEditor editor;
    juce::ScrollBar bar (true);

    for (const int size : { 0, -7 })
    {
        EXPECT_TRUE (
            drawsNothing ([&] (juce::Graphics& g) { editorLook.drawTextEditorOutline (g, size, size, editor); }));
        // Only the width is missing here, and only the height in the next call, so a look that
        // tests just one of the two dimensions is caught.
        EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g) { editorLook.drawPopupMenuBackground (g, size, 40); }));
        EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g) { combo.drawPopupMenuBackground (g, 40, size); }));
        EXPECT_TRUE (
            drawsNothing ([&] (juce::Graphics& g) { getQuenorAlertWindowLNF()->drawTooltip (g, "Tip", size, 20); }));

        // The bar itself has a real area of 10 x 50, and only the thumb, which starts at 10, has
        // no length. The looks must therefore draw no track either. The casts give the list one
        // element type.
        for (juce::LookAndFeel* look :
             { static_cast<juce::LookAndFeel*> (&editorLook), static_cast<juce::LookAndFeel*> (&thinBar) })
            for (const bool vertical : { true, false })
                EXPECT_TRUE (
                    drawsNothing ([&] (juce::Graphics& g)
                                  { look->drawScrollbar (g, bar, 0, 0, 10, 50, vertical, 10, size, true, false); }));

        EXPECT_TRUE (drawsNothing (
            [&] (juce::Graphics& g) {
                // The item is active, highlighted and ticked, so the highlight, the tick and the
                // text all have a reason to be drawn.
                combo.drawPopupMenuItem (g, { 0, 0, size, size }, false, true, true, true, false, "Item", {}, nullptr,
                                         nullptr);
            }));

        juce::ImageButton imageButton;
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        image.clear (image.getBounds(), juce::Colours::white);
        auto& headset = *getQuenorHeadsetImageButtonLNF (tree);
        // Both frame colours and the source image are opaque white, so a frame or a picture drawn
        // despite the missing size would be counted.
        headset.frameFill = headset.frameOutline = juce::Colours::white;
        EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g)
                                   { headset.drawImageButton (g, &image, 5, 5, size, size, {}, 1.0f, imageButton); }));
    }

    // Components of no size: labels, combos, sliders, editors, the haze.
    juce::Label label ({}, "Text");
    label.setLookAndFeel (getQuenorTextLNFBold28 (tree));
    EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g) { label.getLookAndFeel().drawLabel (g, label); }));
    // Takes the look off before the label is used any further, so the component does not hold a
    // pointer to a look with a lifetime of its own.
    label.setLookAndFeel (nullptr);

    juce::ComboBox box;
    box.addItem ("Item", 1);
    box.setSelectedId (1);
    EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g) { combo.drawComboBox (g, 0, 0, false, 0, 0, 0, 0, box); }));

    QuenorLevelSliderLNF level (tree);
    QuenorSettingsLevelSliderLNF settings (tree);
    QuenorDistanceSliderLNF distance (tree);
    QuenorLambdaSliderLNF lambda (tree);
    juce::Slider slider;
    // Each pair spoils one dimension only. The slider position of 30 lies inside the test image,
    // so a thumb drawn there without regard to the track's size would be seen.
    for (juce::LookAndFeel* look :
         { static_cast<juce::LookAndFeel*> (&level), static_cast<juce::LookAndFeel*> (&settings),
           static_cast<juce::LookAndFeel*> (&distance), static_cast<juce::LookAndFeel*> (&lambda) })
        for (const auto& [width, height] : { std::pair { 0, 40 }, std::pair { -20, 40 }, std::pair { 100, 0 } })
            EXPECT_TRUE (drawsNothing (
                [&] (juce::Graphics& g) {
                    look->drawLinearSlider (g, 20, 0, width, height, 30.0f, 0, 0, juce::Slider::LinearHorizontal,
                                            slider);
                }));

    // The component is never given bounds, so it paints with an empty local area.
    HazeOverlayComponent haze ("haze");
    EXPECT_TRUE (drawsNothing ([&] (juce::Graphics& g) { haze.paint (g); }));

    // The callback refers to the local picture, which dies with this test, while the look lives
    // on.
    getQuenorLogoButtonLNF()->logoSource = nullptr;
}

} // namespace ambiro
