/*
 * Builds the home screen's components, stacks them and gives them their texts. The constructor
 * prepares the sliders, texts and headset list, creates the headset menu, and adds the other
 * children last; the order of adding decides what lies in front, with a few corrections
 * afterwards. Tour and mode numbers are mapped to members here, so the tour's code can work by
 * number. The text methods can run again on a finished screen, and the destructor takes back the
 * listener registrations made while building.
 */
#include "ui/home/HomeView.h"

#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "ui/toolkit/IconGlyphs.h"
#include "ui/toolkit/SkinAddresses.h"

#include <BinaryData.h>

#include <array>

namespace ambiro
{

namespace Keys = LocalisationKeys;

// The parameter has been moved from by the time the body runs, so everything below uses `tree`.
HomeView::HomeView (juce::ValueTree stateTree)
    : ViewBase (std::move (stateTree))
    , webcamSetupDialogBox ("webcamSetupDialogBox", BinaryData::tutorial_animation_gif,
                            (size_t) BinaryData::tutorial_animation_gifSize)
{
    setName ("view1");

    loadSettingsIcon();

    for (auto* slider : { &volumeSlider, &outputSlider })
    {
        // The sliders move in whole steps from 0 to 100 while a HomeEndpoint gain runs from 0 to
        // 1, so code that connects the two has to convert.
        slider->setRange (0.0, 100.0, 1.0);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    // This first call comes before the headset menu exists, which is why updateLocalisedTexts()
    // tests that pointer.
    updateLocalisedTexts();
    fillHeadsetSelector();

    headsetMenu = std::make_unique<HeadphoneSelectionModal> ("headsetMenu", getHeadsetDatabase());
    headsetMenu->setComponentID ("headsetMenu");
    headsetMenu->stateTree = tree;
    headsetMenu->addMenuListener (this);
    // Hidden for now, and added before the other children, so it starts at the bottom of the stack
    // and has to be raised to appear over them.
    addChildComponent (*headsetMenu);
    headsetInstaller = std::make_unique<HeadsetInstaller> (*headsetMenu);

    addChildren();
}

HomeView::~HomeView()
{
    // The tree keeps plain pointers to its listeners, so the ribbon has to leave before it is
    // destroyed along with this view's members.
    tree.removeListener (&notificationRibbon);
    // The installer was built on a reference to the menu and therefore goes first. The menu then
    // drops this view as its listener while both still exist.
    headsetInstaller.reset();
    headsetMenu->removeMenuListener (this);
    headsetMenu.reset();
}

// The dialog of a tour step, or null outside 1 to lastTourStep. The array's order is the tour's
// order: step 4 is index 3, the head-tracking dialog, and step 0 becomes -1 and fails the range
// test.
DialogBox* HomeView::getTourDialog (int step) noexcept
{
    const std::array<DialogBox*, lastTourStep> boxes { &headsetDialogBox,      &modesDialogBox,       &sonarDialogBox,
                                                       &headTrackingDialogBox, &webcamSetupDialogBox, &vcamDialogBox,
                                                       &personalizeDialogBox };
    return juce::isPositiveAndBelow (step - 1, lastTourStep) ? boxes[(size_t) step - 1] : nullptr;
}

Highlighter* HomeView::getTourHighlighter (int step) noexcept
{
    // The webcam and virtual-camera steps point at nothing.
    const std::array<Highlighter*, lastTourStep> highlighters { &headsetHighlighter,
                                                                &modesHighlighter,
                                                                &sonarHighlighter,
                                                                &headTrackingHighlighter,
                                                                nullptr,
                                                                nullptr,
                                                                &tutorialHighlighterPersonalize };
    // Null means either a step out of range or a step without a highlighter, so callers test the
    // result even for a valid step.
    return juce::isPositiveAndBelow (step - 1, lastTourStep) ? highlighters[(size_t) step - 1] : nullptr;
}

// The button of a mode. Every number other than 1 and 2, including 0 and values out of range,
// falls through to modeAmbiroButton, so there is no failure result to test for.
juce::TextButton& HomeView::getModeButton (int mode) noexcept
{
    if (mode == 1)
        return modeCloseCombatButton;

    if (mode == 2)
        return modeAwakenButton;

    return modeAmbiroButton;
}

void HomeView::loadSettingsIcon()
{
    // The gear of the skin's icon face, the same mark the text button draws.
    settingsButton.setShape (getIconGlyph (IconGlyph::gear), true, true, false);
}

// Lists the database's profiles or, when it has none, its headset records. The item id is the
// position in whichever list was used, plus one, so an id can be turned back into a record only by
// code that makes the same choice between the lists.
void HomeView::fillHeadsetSelector()
{
    const auto& database = getHeadsetDatabase();
    // Emptying the list for a refill is not a user's choice, so no change is reported.
    currentHeadsetSelector.clear (juce::dontSendNotification);

    if (database.profiles.empty())
    {
        // Nameless records keep their position: item IDs may have gaps.
        for (size_t i = 0; i < database.headsets.size(); ++i)
            if (const auto name = juce::String (database.headsets[i].name.value); name.isNotEmpty())
                currentHeadsetSelector.addItem (name, (int) i + 1);

        return;
    }

    for (size_t i = 0; i < database.profiles.size(); ++i)
        currentHeadsetSelector.addItem (database.profiles[i].name, (int) i + 1);
}

// Adds the children from back to front. Moving a block changes what covers what, and each
// toBehind() call needs both components to be children already.
void HomeView::addChildren()
{
    // The element type is spelled out because the pointers have different types, from which a
    // plain braced list could not deduce a common one.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &directionWheel,      &activateButton,         &personalizeButton,
                                                   &testSoundButton,     &volumeSlider,           &volumeLabel,
                                                   &volumeLevelLabel,    &currentOutputSelector,  &outputLabel,
                                                   &outputSlider,        &outputVolumeLabel,      &outputLevelLabel,
                                                   &userLabel,           &currentUserLabel,       &currentUserSelector,
                                                   &headsetLabel,        &currentHeadsetSelector, &headsetAlertIcon,
                                                   &currentHeadsetLabel, &currentHeadsetImage,    &settingsButton,
                                                   &settingsTextButton,  &surroundConfigButton })
    {
        // The component id is taken from the name, so a child can be looked up by id; renaming a
        // component changes that id too.
        c->setComponentID (c->getName());
        addAndMakeVisible (*c);
    }

    directionWheel.setComponentID ("directionWheel");
    // The button was added after the label and the image and would cover them. The first call puts
    // it just under the image, the second under the label, which gives the order button, label,
    // image from the back.
    surroundConfigButton.toBehind (&currentHeadsetImage);
    surroundConfigButton.toBehind (&currentHeadsetLabel);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &surroundConfigLabel, &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton, &headTrackingButton,
             &headTrackingLabel, &headTrackingStatusLabel })
    {
        c->setComponentID (c->getName());
        addAndMakeVisible (*c);
    }

    notificationRibbon.setComponentID ("notificationRibbon");
    notificationRibbon.tree = tree;
    // Listeners belong to this one ValueTree object and not to the data its copies share. The
    // ribbon must therefore be removed through the same `tree`, as the destructor does, and not
    // through the ribbon's own copy.
    tree.addListener (&notificationRibbon);
    // A listener hears only of later changes, so the values already in the tree are read once
    // here.
    notificationRibbon.primeFromTree();
    addChildComponent (notificationRibbon);

    addTourChildren();

    for (auto* b : { &discordButton, &twitterButton, &instagramButton, &facebookButton, &twitchButton })
    {
        b->setComponentID (b->getName());
        addAndMakeVisible (*b);
    }

    // Added after the tour's parts, the haze starts in front of them. HomeTour::showStep() brings
    // it forward again for each step and then raises that step's parts above it.
    hazeOverlay.setComponentID ("hazeOverlay");
    addChildComponent (hazeOverlay);

    // These let clicks through to whatever lies behind them, while their own children can still be
    // clicked.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &volumeLabel, &outputVolumeLabel, &outputLabel,
                                                                        &userLabel, &directionWheel, &alertButton })
        c->setInterceptsMouseClicks (false, true);

    // Each of these is drawn from a cached image, which is renewed when the component is
    // repainted; a change of look that does not call repaint() would not show.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &settingsTextButton, &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton, &discordButton,
             &twitterButton, &facebookButton, &twitchButton, &headTrackingButton })
        c->setBufferedToImage (true);

    notificationRibbonInternal.toBehind (&notificationRibbon);
    alertButton.setComponentID ("alertButton");
    addAndMakeVisible (alertButton);
    // Must follow the adding of alertButton. The text button moves up to just beneath it, and
    // because alertButton lets clicks through, a click where the two overlap can reach the text
    // button.
    settingsTextButton.toBehind (&alertButton);

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &hrtfFileChooser, &loadOverrideHRTFbutton, &loadUserHRTFbutton,
                                                   &toggleHPEQButton, &limiterButton, &lfeButton, &htYawLabel })
    {
        c->setComponentID (c == &hrtfFileChooser ? juce::String() : c->getName());
        addAndMakeVisible (*c);
    }
}

void HomeView::addTourChildren()
{
    // The tour's parts are children from the start; the controller hides
    // them until a tour runs.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &modesDialogBox, &sonarDialogBox, &headsetDialogBox, &headTrackingDialogBox, &vcamDialogBox,
             &personalizeDialogBox, &webcamSetupDialogBox })
    {
        c->setComponentID (c->getName());
        addAndMakeVisible (*c);
    }

    // This step's action button ends the tour and carries the closing text, so a second button
    // doing the same is hidden.
    personalizeDialogBox.closeButton.setVisible (false);

    // Unlike the tour's parts, these start hidden, since each waits for a notice or a message to
    // show.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &notificationDialogBox, &inAppMessageComponent })
    {
        c->setComponentID (c->getName());
        addChildComponent (*c);
    }

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &modesHighlighter, &sonarHighlighter, &headsetHighlighter,
                                                   &headTrackingHighlighter, &tutorialHighlighterPersonalize })
    {
        c->setComponentID (c->getName());
        addAndMakeVisible (*c);
    }
}

// Sets the texts, buttons and help links of the tour's dialogs. The loop gives every step the
// common button texts first and the lines after it change the exceptions, so they have to stay in
// that order.
void HomeView::updateTourTexts()
{
    struct Step
    {
        // A reference, so the loop changes the view's own dialogs. The strings beside it are keys
        // rather than texts and are translated on each run, which lets the table stay the same for
        // every language.
        DialogBox& box;
        const char* title;
        const char* message;
        const char* anchor;
    };

    const Step steps[] = {
        { headsetDialogBox, Keys::HV_TOUR_HEADSET_TITLE, Keys::HV_TOUR_HEADSET_MESSAGE, "#headsets" },
        { modesDialogBox, Keys::HV_TOUR_MODES_TITLE, Keys::HV_TOUR_MODES_MESSAGE, "#modes" },
        { sonarDialogBox, Keys::HV_TOUR_SONAR_TITLE, Keys::HV_TOUR_SONAR_MESSAGE, "#sonar" },
        { headTrackingDialogBox, Keys::HV_TOUR_HT_TITLE, Keys::HV_TOUR_HT_MESSAGE, "#headtracking" },
        { webcamSetupDialogBox, Keys::HV_TOUR_HT_WEBCAM_TITLE, Keys::HV_TOUR_HT_WEBCAM_MESSAGE, "#headtracking" },
        { vcamDialogBox, Keys::HV_TOUR_VCAM_TITLE, Keys::HV_TOUR_VCAM_MESSAGE, "#streaming" },
        { personalizeDialogBox, Keys::HV_TOUR_PERSONALIZE_TITLE, Keys::HV_TOUR_PERSONALIZE_MESSAGE, "#personalize" },
    };

    // Every step links into the maker's gaming help page, on the host the settings name.
    const auto helpPage = "https://" + getWebHost (tree) + "/pages/gaming-parvane";

    for (const auto& step : steps)
    {
        step.box.actionButton.setButtonText (localise (Keys::HV_TOUR_ACTION_BUTTON));
        step.box.closeButton.setButtonText (localise (Keys::HV_TOUR_CLOSE_BUTTON));
        // The anchor brings its own "#", so all steps open the same page, each at its own section;
        // the head-tracking and webcam steps share one.
        step.box.setLink (localise (Keys::HV_TOUR_LINK_BUTTON), helpPage + step.anchor);
        // The message comes first and the title second, the reverse of their order in the table.
        step.box.setText (localise (step.message), localise (step.title));
    }

    // The personalise step is the last one wherever it shows.
    personalizeDialogBox.actionButton.setButtonText (localise (Keys::HV_TOUR_CLOSE_BUTTON));

    // With a personalised HRTF the virtual-camera step ends the tour; with
    // the generic one the personalise step follows it.
    const bool generic = tree.getProperty (StateKeys::UsingGenericHRTF, false);
    // This mirrors HomeTour::advance(): in the full tour step 6 goes on to step 7 with the generic
    // HRTF, so leaving early needs its own button. Otherwise the action button already ends the
    // tour. The flag is read at this moment, so the method has to run again for these buttons to
    // follow a change.
    vcamDialogBox.closeButton.setVisible (generic);
    vcamDialogBox.actionButton.setButtonText (
        localise (generic ? Keys::HV_TOUR_ACTION_BUTTON : Keys::HV_TOUR_CLOSE_BUTTON));
    sonarDialogBox.actionButton.setButtonText (localise (Keys::HV_TOUR_ACTION_BUTTON));

    notificationDialogBox.showLink = false;
}

// Sets every text anew from the current language. It leaves selections and slider values alone, so
// it can be repeated while the screen is in use.
void HomeView::updateLocalisedTexts()
{
    const bool generic = tree.getProperty (StateKeys::UsingGenericHRTF, false);

    activateButton.setButtonText (localise (generic ? Keys::HV_ACTIVATE_BUTTON_GENERIC : Keys::HV_ACTIVATE_BUTTON));
    activateButton.setTooltip (localise (Keys::HV_ACTIVATE_BUTTON_TOOLTIP));
    personalizeButton.setButtonText (localise (Keys::HV_PERSONALIZE_BUTTON));
    personalizeButton.setTooltip (localise (Keys::HV_PERSONALIZE_BUTTON_TOOLTIP));
    headTrackingButton.setButtonText (localise (Keys::HV_HEAD_TRACKING_BUTTON));
    // Labels are set without notification, so that a change of language does not look like an edit
    // to their listeners.
    headTrackingLabel.setText (localise (Keys::HV_HEAD_TRACKING_LABEL), juce::dontSendNotification);

    updateTourTexts();

    surroundConfigLabel.setTooltip (localise (Keys::HV_SURROUND_CONFIG_LABEL_TOOLTIP));
    testSoundButton.setButtonText (localise (Keys::HV_TEST_SOUND_BUTTON));
    testSoundButton.setTooltip (localise (Keys::HV_TEST_SOUND_BUTTON_TOOLTIP));

    volumeSlider.setTooltip (localise (Keys::HV_VOLUME_SLIDER_TOOLTIP));
    volumeLabel.setText (localise (Keys::HV_VOLUME_LABEL), juce::dontSendNotification);
    volumeLabel.setTooltip (localise (Keys::HV_VOLUME_LABEL_TOOLTIP));
    volumeLevelLabel.setTooltip (localise (Keys::HV_VOLUME_LEVEL_LABEL_TOOLTIP));

    currentOutputSelector.setTooltip (localise (Keys::HV_CURRENT_OUTPUT_SELECTOR_TOOLTIP));
    // The selector has two separate placeholders: this one shows when there are items but none is
    // selected, the next when the list is empty.
    currentOutputSelector.setTextWhenNothingSelected (localise (Keys::HV_CURRENT_OUTPUT_SELECTOR_NOTHING_SELECTED));
    currentOutputSelector.setTextWhenNoChoicesAvailable (localise (Keys::HV_CURRENT_OUTPUT_SELECTOR_NO_CHOICES));
    outputLabel.setText (localise (Keys::HV_OUTPUT_LABEL), juce::dontSendNotification);
    outputLabel.setTooltip (localise (Keys::HV_OUTPUT_LABEL_TOOLTIP));
    outputVolumeLabel.setText (localise (Keys::HV_OUTPUT_VOLUME_LABEL), juce::dontSendNotification);
    outputVolumeLabel.setTooltip (localise (Keys::HV_OUTPUT_VOLUME_LABEL_TOOLTIP));

    userLabel.setText (localise (Keys::HV_USER_LABEL), juce::dontSendNotification);
    userLabel.setTooltip (localise (Keys::HV_USER_LABEL_TOOLTIP));
    currentUserLabel.setTooltip (localise (Keys::HV_CURRENT_USER_LABEL_TOOLTIP));
    currentUserSelector.setTooltip (localise (Keys::HV_CURRENT_USER_SELECTOR_TOOLTIP));
    currentUserSelector.setTextWhenNothingSelected (localise (Keys::HV_CURRENT_USER_SELECTOR_NOTHING_SELECTED));
    currentUserSelector.setTextWhenNoChoicesAvailable (localise (Keys::HV_CURRENT_USER_SELECTOR_NO_CHOICES));

    headsetLabel.setText (localise (Keys::HV_HEADSET_LABEL), juce::dontSendNotification);
    headsetLabel.setTooltip (localise (Keys::HV_HEADSET_LABEL_TOOLTIP));
    currentHeadsetSelector.setTooltip (localise (Keys::HV_CURRENT_HEADSET_SELECTOR_TOOLTIP));
    currentHeadsetSelector.setTextWhenNothingSelected (localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED));
    currentHeadsetSelector.setTextWhenNoChoicesAvailable (localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NO_CHOICES));
    currentHeadsetLabel.setTooltip (localise (Keys::HV_CURRENT_HEADSET_LABEL_TOOLTIP));
    currentHeadsetImage.setTooltip (localise (Keys::HV_CURRENT_HEADSET_IMAGE_TOOLTIP));

    // Only an empty label takes the placeholder. Text that is already there, such as a headset's
    // name, survives a repeated call.
    if (currentHeadsetLabel.getText().isEmpty())
        currentHeadsetLabel.setText (localise (Keys::HV_CURRENT_HEADSET_LABEL), juce::dontSendNotification);

    settingsButton.setTooltip (localise (Keys::HV_SETTINGS_BUTTON_TOOLTIP));
    settingsTextButton.setTooltip (localise (Keys::HV_SETTINGS_BUTTON_TOOLTIP));

    modeAmbiroButton.setButtonText (localise (Keys::HV_MODE_AMBIRO_BUTTON));
    modeCloseCombatButton.setButtonText (localise (Keys::HV_MODE_CLOSE_COMBAT_BUTTON));
    modeAwakenButton.setButtonText (localise (Keys::HV_MODE_AWAKEN_BUTTON));

    // The modes respond when the mouse button goes down instead of when it is released.
    for (auto* b : { &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton })
        b->setTriggeredOnMouseDown (true);

    // These texts are fixed and bypass localise(), so they read the same in every language.
    loadOverrideHRTFbutton.setButtonText ("Load Override HRTF");
    loadOverrideHRTFbutton.setTooltip ("Activates HRTF selected in the file chooser");
    loadUserHRTFbutton.setButtonText ("Load User HRTF");
    loadUserHRTFbutton.setTooltip ("Activates current user's HRTF");
    toggleHPEQButton.setButtonText ("Enable HPEQ");
    limiterButton.setButtonText ("Disable Limiter");
    lfeButton.setButtonText ("Disable LFE low-pass");

    // The pointer is still null during the constructor's own call; on later calls the menu is
    // translated along with the screen.
    if (headsetMenu != nullptr)
        headsetMenu->updateLocalisedTexts();
}

} // namespace ambiro
