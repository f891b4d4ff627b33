// The home screen in the skin: bounds at the reference size, the ribbon's
// room, and pictures in both themes and both languages with the wheel lit.

#include "tests/support/Screenshot.h"
#include "tests/ui/home/HomeFixture.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/InAppMessageQueue.h"

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using test::HomeScreen;

// The places are absolute and hold for the preferred size that show() sets. The ribbon gives the
// lower edge: 592 + 25 = 617. Two highlighters start at y = -12, so they reach past the top edge.
TEST_F (HomeScreen, FixedPlacesAtTheReferenceSize)
{
    auto& home = show();

    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        { &home.closeWindowButton, { 584, 12, 20, 25 } },
        { &home.minimizeWindowButton, { 548, 12, 20, 25 } },
        { &home.sonarTextButton, { 512, 12, 20, 25 } },
        { &home.settingsTextButton, { 478, 12, 18, 25 } },
        { &home.alertButton, { 482, 12, 24, 31 } },
        { &home.personalizeButton, { 382, 12, 80, 22 } },
        { &home.logoButton, { 20, 2, 245, 64 } },
        { &home.activateButton, { 135, 66, 350, 44 } },
        { &home.currentHeadsetImage, { 491, 121, 106, 106 } },
        { &home.directionWheel, { 64, 70, 492, 479 } },
        { &home.surroundConfigButton, { 140, 146, 340, 327 } },
        { &home.notificationRibbon, { 0, 592, 620, 25 } },
        { &home.headsetDialogBox, { 132, 221, 485, 185 } },
        { &home.headsetHighlighter, { 465, 97, 150, 150 } },
        { &home.modesDialogBox, { 32, 300, 535, 205 } },
        { &home.modesHighlighter, { 167, 477, 286, 120 } },
        { &home.sonarDialogBox, { 65, 32, 500, 192 } },
        { &home.sonarHighlighter, { 485, -12, 74, 74 } },
        { &home.personalizeDialogBox, { 93, 26, 427, 185 } },
        { &home.tutorialHighlighterPersonalize, { 359, -12, 126, 70 } },
        { &home.headTrackingDialogBox, { 42, 356, 535, 205 } },
        { &home.headTrackingHighlighter, { 235, 237, 150, 150 } },
        { &home.webcamSetupDialogBox, { 62, 75, 495, 449 } },
        { &home.vcamDialogBox, { 42, 356, 535, 205 } },
        { &home.notificationDialogBox, { 440, 176, 190, 120 } },
        { &home.inAppMessageComponent, { 20, 195, 104, 109 } },
    };

    for (const auto& [component, bounds] : places)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    // The head-tracking switch covers the wheel's centre circle and 10 around it.
    const auto side = juce::roundToInt (home.directionWheel.centreDiameter) + 20;
    // The switch is square and shares the wheel's centre: 64 + 492 / 2 = 310 and 70 + 479 / 2 =
    // 309 in whole numbers. The 20 added to the diameter gives 10 on each side.
    EXPECT_EQ (home.headTrackingButton.getBounds(), juce::Rectangle<int> (side, side).withCentre ({ 310, 309 }));

    // The developers' controls get no room in this skin.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &home.hrtfFileChooser,
                                                                        &home.loadOverrideHRTFbutton, &home.lfeButton })
        EXPECT_TRUE (c->getBounds().isEmpty());

    // The selectors never outgrow their caps, whatever the names.
    tree.setProperty (K::UserArray, juce::Array<juce::var> { makeUser (juce::String::repeatedString ("long", 40)) },
                      nullptr);
    // A name of 210 characters, far wider than the selector may become; the user's name above has
    // 160.
    tree.setProperty (K::OutputDevices, juce::Array<juce::var> { juce::String::repeatedString ("Device ", 30) },
                      nullptr);
    tree.setProperty (K::CurrentOutput, juce::String::repeatedString ("Device ", 30), nullptr);
    test::pumpMessages (30);
    // The size of the screen hasn't changed, so nothing else would call this. Laying out by hand
    // makes sure that the widths are worked out with the long names in place.
    home.resized();
    EXPECT_LE (home.currentUserSelector.getWidth(), 183);
    EXPECT_LE (home.currentOutputSelector.getWidth(), 170);
}

TEST_F (HomeScreen, ARibbonLiftsOnlyTheSelectorRows)
{
    auto& home = show();
    // These are copies taken before a ribbon appears, so the later bounds can be compared with
    // them.
    const auto user = home.currentUserSelector.getBounds();
    const auto output = home.currentOutputSelector.getBounds();
    const auto slider = home.volumeSlider.getBounds();

    tree.setProperty (K::TEMP_ribbonShow, true, nullptr);
    // Both selector rows move up by 20, the value of getRibbonOffset(), while the volume slider
    // keeps its place.
    EXPECT_EQ (home.currentUserSelector.getBounds(), user.translated (0, -20));
    EXPECT_EQ (home.currentOutputSelector.getBounds(), output.translated (0, -20));
    EXPECT_EQ (home.volumeSlider.getBounds(), slider);

    // The second ribbon comes on before the first goes off, so at no time are both hidden. An
    // offset tied to the ribbon that changed last would drop to 0 here.
    tree.setProperty (K::TEMP_internalRibbonShow, true, nullptr);
    tree.setProperty (K::TEMP_ribbonShow, false, nullptr);
    EXPECT_EQ (home.getRibbonOffset(), 20) << "either ribbon keeps the room";
    tree.setProperty (K::TEMP_internalRibbonShow, false, nullptr);
    // With both ribbons gone the row returns to exactly where it was, so repeated shifts can't add
    // up.
    EXPECT_EQ (home.currentUserSelector.getBounds(), user);
}

TEST_F (HomeScreen, TutorialKeepsTheHeadsetAlertHidden)
{
    // An empty headset is what raises the alert, and it stays empty for the whole test. Only the
    // tutorial key can therefore account for the icon going and coming back.
    tree.setProperty (K::CurrentHeadset, "", nullptr);
    auto& home = show();
    EXPECT_TRUE (home.headsetAlertIcon.isVisible());

    tree.setProperty (K::ShowHomeViewTutorial, true, nullptr);
    EXPECT_FALSE (home.headsetAlertIcon.isVisible());
    tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
    EXPECT_TRUE (home.headsetAlertIcon.isVisible());
}

TEST_F (HomeScreen, PicturesInBothThemesAndLanguagesWithTheWheelLit)
{
    // Spatial audio and both filter sets are on, so that the pictures show the wheel lit and all
    // three mode buttons enabled.
    tree.setProperty (K::DoConvolution, true, nullptr);
    tree.setProperty (K::TEMP_HRTFhasCFIR, true, nullptr);
    tree.setProperty (K::TEMP_HRTFhasNFIR, true, nullptr);
    tree.setProperty (K::CurrentOutput, "Headphones One", nullptr);
    tree.setProperty (K::OutputDevices, juce::Array<juce::var> { "Headphones One", "Speakers" }, nullptr);
    // Neither endpoint is muted; a muted virtual device would leave the wheel dark in every
    // picture.
    virtualDevice = { 0.8f, false };
    headphones = { 0.45f, false };

    const float levels[8] { 0.9f, 0.2f, 0.5f, 0.1f, 0.05f, 0.3f, 0.6f, 0.15f };
    // Collects the four pictures in the order of the loops: English light and dark, then Japanese
    // light and dark.
    juce::StringArray pictures;

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        for (const auto theme : { UIThemes::light, UIThemes::dark })
        {
            const auto name = juce::String ("home-") + (theme == UIThemes::light ? "light" : "dark") + "-"
                              + (language == UILanguages::english ? "en" : "ja");
            SCOPED_TRACE (name);

            // Language and theme are applied before show(), so the new screen is built with them
            // and doesn't have to switch over.
            installLocalisationTable (language);
            tree.setProperty (K::UILanguage, language, nullptr);
            tree.setProperty (K::UITheme, theme, nullptr);
            applyQuenorThemeFromState (tree);
            auto& home = show();
            // Every pass sends the same levels. Removing the key first makes the write a change,
            // which the newly built screen needs in order to light its wheel.
            tree.removeProperty (K::TEMP_ChannelLevels, nullptr);
            tree.setProperty (K::TEMP_ChannelLevels, juce::MemoryBlock (levels, sizeof (levels)), nullptr);
            test::pumpMessages (50);

            EXPECT_GT (home.directionWheel.getLevels()[0], 0.0f) << "the wheel is lit";
            EXPECT_EQ (home.userLabel.getText(), localise ("HV_USER_LABEL_QUENOR"));
            // The fixture's mode 2 belongs to Awaken, so this button is the one shown as chosen.
            EXPECT_EQ (home.modeAwakenButton.getToggleState(), true);

            const auto file = test::saveComponentScreenshot (home, name);
            // A failed assertion ends the test here, since the checks below have to load the file.
            ASSERT_TRUE (file.existsAsFile());
            pictures.add (file.getFullPathName());

            // Not a blank picture: the wheel's centre and the background differ.
            const auto image = juce::ImageFileFormat::loadFrom (file);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 620);
            // The first point lies on the centre line, within the bounds of both the spatial-audio
            // switch and the wheel. The second is to the right of the wheel, whose bounds end at
            // 64 + 492 = 556. Equal colours would mean that one of them was not drawn.
            EXPECT_NE (image.getPixelAt (310, 90), image.getPixelAt (600, 300));
        }
    }

    // The table is shared by the whole program, so English is put back after the last Japanese
    // picture.
    installLocalisationTable (UILanguages::english);
    EXPECT_EQ (test::writeContactSheet (pictures, 2, "620x617+6+6", "home-contact-sheet.png"), juce::String());
}

TEST_F (HomeScreen, OverlayPicturesInBothThemesAndLanguages)
{
    tree.setProperty (K::DoConvolution, true, nullptr);
    tree.setProperty (K::UsingGenericHRTF, true, nullptr);
    tree.setProperty (K::TEMP_HRTFhasCFIR, true, nullptr);
    tree.setProperty (K::CurrentOutput, "Headphones One", nullptr);
    tree.setProperty (K::OutputDevices, juce::Array<juce::var> { "Headphones One", "Speakers" }, nullptr);
    // The screen asks for these through getNotification, so they have to be set before the notice
    // opens.
    notificationTitle = "Headset database updated";
    notificationMessage = "Profiles for twelve more headsets are ready to choose.";

    InAppMessage deal;
    deal.id = "deal";
    deal.name = "deal";
    deal.show = true;
    deal.headerTextBefore = "Save on your next headset with";
    deal.headerTextAfter = "at the store";
    deal.discountCode = "AMBIRO10";
    deal.ctaText = "Shop now";
    deal.ctaLink = "https://store.example.com/deal";
    // The colours are written with alpha first, so the leading ff makes them opaque.
    deal.backgroundColour = juce::Colour (0xff101820);
    deal.borderColour = juce::Colour (0xfff7b00b);
    deal.headerTextColour = juce::Colours::white;
    deal.promoCodeColour = juce::Colour (0xfff7b00b);
    deal.ctaBackgroundColour = juce::Colour (0xfff7b00b);
    deal.ctaTextColour = juce::Colours::black;

    // Each tour step once, and the notice with an in-app message, in every
    // theme and language.
    struct Scene
    {
        const char* name;
        int tourStep; // 0: the notice and the in-app panel
    };

    // The seven steps have the numbers the tour gives them, and 0 stands for the scene without a
    // tour. Eight scenes in two languages and two themes make 32 pictures.
    const Scene scenes[] = { { "headset", 1 }, { "modes", 2 }, { "sonar", 3 },       { "headtracking", 4 },
                             { "webcam", 5 },  { "vcam", 6 },  { "personalise", 7 }, { "notices", 0 } };

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        for (const auto theme : { UIThemes::light, UIThemes::dark })
        {
            const auto suffix = juce::String (theme == UIThemes::light ? "light" : "dark") + "-"
                                + (language == UILanguages::english ? "en" : "ja");
            // Starts afresh for each language and theme, so each contact sheet holds its own eight
            // pictures.
            juce::StringArray pictures;

            installLocalisationTable (language);
            tree.setProperty (K::UILanguage, language, nullptr);
            tree.setProperty (K::UITheme, theme, nullptr);
            applyQuenorThemeFromState (tree);

            for (const auto& scene : scenes)
            {
                const auto name = "home-overlay-" + juce::String (scene.name) + "-" + suffix;
                SCOPED_TRACE (name);

                // The overlays of the scene before are switched off before the next screen is
                // built, so it opens bare. It also makes the writes below real changes, without
                // which no overlay would open.
                tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                tree.setProperty (K::NotificationID, "", nullptr);
                tree.setProperty (K::TEMP_inAppMessageQueued, 0, nullptr);
                getInAppMessageQueue().clear();
                auto& home = show();

                if (scene.tourStep > 0)
                {
                    // Set after show(), so the tour starts on a screen that is already visible.
                    tree.setProperty (K::ShowHomeViewTutorial, true, nullptr);
                    // Presses the open step's button until the wanted step is reached: for "sonar"
                    // that is twice, from 1 to 2 to 3. onClick() is called directly, so the step
                    // has changed by the time the loop looks again. A tour that ends early gives
                    // 0, which stops the loop before it asks for a dialog that isn't there, and
                    // the assertion below reports it.
                    while (home.getOpenTourStep() != 0 && home.getOpenTourStep() < scene.tourStep)
                        home.getTourDialog (home.getOpenTourStep())->actionButton.onClick();
                    ASSERT_EQ (home.getOpenTourStep(), scene.tourStep);
                }
                else
                {
                    // The notice first: once a message waits, a new notice would hold back.
                    tree.setProperty (K::NotificationID, "update", nullptr);
                    // Gives the notice time to open before the message is queued.
                    test::pumpMessages (20);
                    // The message goes into the queue before the key is set, because the key is
                    // what tells the screen to look there.
                    getInAppMessageQueue().push (deal);
                    tree.setProperty (K::TEMP_inAppMessageQueued, 1, nullptr);
                    // Both overlays have to be open together, or the picture would show only half
                    // of the scene.
                    ASSERT_TRUE (home.inAppMessageComponent.isVisible());
                    ASSERT_TRUE (home.notificationDialogBox.isVisible());
                }

                // Lets posted messages and timers run before the picture is taken.
                test::pumpMessages (60);
                const auto file = test::saveComponentScreenshot (home, name);
                ASSERT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());
            }

            // The suffix is part of the name, so the four sheets don't overwrite one another.
            EXPECT_EQ (test::writeContactSheet (pictures, 2, "620x617+6+6", "home-overlays-" + suffix + ".png"),
                       juce::String());
        }
    }

    // Puts the shared table back to English, since the last pass left it in Japanese.
    installLocalisationTable (UILanguages::english);
}

} // namespace
} // namespace ambiro
