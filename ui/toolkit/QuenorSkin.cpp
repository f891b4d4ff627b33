#include "ui/toolkit/QuenorSkin.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/ViewId.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/QuenorTitledView.h"
#include "ui/toolkit/SkinAddresses.h"
#include "ui/toolkit/TrayComponent.h"

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
/** The notices' ribbon colour and text colour. */
constexpr const char* noticeColour = "#F7B00B";
constexpr const char* noticeTextColour = "#FFFFFF";
} // namespace

QuenorSkin::QuenorSkin (juce::ValueTree tree, Services servicesToUse) : services (std::move (servicesToUse))
{
    // One tray component for the skin's whole life, whether or not a tray
    // runs yet: it puts its icon up only in a tray (without one the
    // framework's icon would be a stray window) and follows a tray that
    // starts or goes later.
    trayComponent = std::make_unique<TrayComponent> (tree, getQuenorTrayComponentLNF());

    buildQuenorSkinDrawables();

    // The looks ask for the pictures at each draw, by slot: after the skin
    // frees its drawables they get none and draw nothing of them.
    const auto source = [] (QuenorSkinDrawable slot) { return [slot] { return getQuenorSkinDrawable (slot); }; };
    getQuenorLogoButtonLNF()->logoSource = source (QuenorSkinDrawable::skinLogo);
    getQuenorSettingsButtonLNF()->gearSource = source (QuenorSkinDrawable::skinSettingsGlyph);
    getQuenorAlertWindowLNF()->backgroundSource = source (QuenorSkinDrawable::skinViewBackground);
}

QuenorSkin::~QuenorSkin()
{
    trayComponent.reset();
    freeQuenorSkinDrawables();
}

const std::array<int, 16>& QuenorSkin::getViewOrder()
{
    static const std::array<int, 16> order {
        homeView,          ftuiWelcomeView,       settingsUsersView,    ftuiPinView,
        ftuiQrView,        ftuiFinishView,        settingsGeneralView,  settingsAudioView,
        settingsSonarView, settingsTutorialsView, settingsUpdatesView,  sonarView,
        webStoreView,      autoUpdateView,        ftuiHeadTrackingView, settingsHeadTrackingView
    };
    return order;
}

void QuenorSkin::createViews (ViewMap& views, juce::ValueTree tree)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (services.readTutorialDatabase)
        services.readTutorialDatabase();

    for (const auto id : getViewOrder())
    {
        const auto factory = services.screens.find (id);
        views[id] = factory != services.screens.end() && factory->second
                        ? factory->second (tree)
                        : std::make_unique<QuenorTitledView> (tree, id);
    }

    // The saved theme is in force from the first paint on.
    applyQuenorThemeFromState (tree);
}

void QuenorSkin::updateAllViewTexts (ViewMap& views)
{
    for (auto& [id, view] : views)
        if (view != nullptr)
            view->updateLocalisedTexts();
}

juce::LookAndFeel* QuenorSkin::getAlertWindowLookAndFeel (juce::ValueTree)
{
    return getQuenorAlertWindowLNF();
}

void QuenorSkin::loadResources (HeadsetDatabase& database, juce::ValueTree)
{
    if (! services.readHeadsetDatabase)
        return;

    HeadsetDatabase fresh;
    services.readHeadsetDatabase (fresh);
    database = std::move (fresh);
}

void QuenorSkin::setInternalRibbonContent (juce::ValueTree tree, int kind)
{
    // The kind may be written on a worker: its keys are then posted to the
    // message thread, in this order, like every write of the tree.
    const auto set
        = [&tree] (const juce::Identifier& key, const juce::var& value) { postStateChange (tree, key, value); };

    switch (kind)
    {
        case 1: // camera error: the notice is the button that leads to the head-tracking settings
            set (Keys::TEMP_internalRibbonHeaderTextWidth, 5);
            set (Keys::TEMP_internalRibbonColor, noticeColour);
            set (Keys::TEMP_internalRibbonHeaderTextColor, noticeTextColour);
            set (Keys::TEMP_internalRibbonDismissable, false);
            set (Keys::TEMP_internalRibbonShowURLButton, false);
            set (Keys::TEMP_internalRibbonShowChangeViewStateButton, true);
            set (Keys::TEMP_internalRibbonButtonText, localise ("WARN_HT_CAMERA_ERROR"));
            set (Keys::TEMP_internalRibbonActionButtonDestination, (int) settingsHeadTrackingView);
            set (Keys::TEMP_internalRibbonAlertIconShow, true);
            break;

        case 2: // no audio from the virtual device: the button opens the game set-up help
            set (Keys::TEMP_internalRibbonHeaderText,
                 localiseWithArgument ("WARN_NO_AUDIO_MESSAGE_", localise ("WARN_NO_AUDIO_VAC_NAME_PARV")));
            set (Keys::TEMP_internalRibbonHeaderTextWidth, 50);
            set (Keys::TEMP_internalRibbonColor, noticeColour);
            set (Keys::TEMP_internalRibbonHeaderTextColor, noticeTextColour);
            set (Keys::TEMP_internalRibbonDismissable, false);
            set (Keys::TEMP_internalRibbonActionButtonURL, getGameSetupHelpUrl (tree));
            set (Keys::TEMP_internalRibbonShowURLButton, true);
            set (Keys::TEMP_internalRibbonShowChangeViewStateButton, false);
            set (Keys::TEMP_internalRibbonButtonText, localise ("WARN_NO_AUDIO_BUTTON"));
            set (Keys::TEMP_internalRibbonAlertIconShow, true);
            break;

        case 3: // profile update in progress: the text only
        case 4: // spatial audio is on but no HRTF set could be loaded: stereo plays meanwhile
            set (Keys::TEMP_internalRibbonHeaderText,
                 localise (kind == 3 ? "FTUI_UPDATING_PROFILE" : "WARN_AUDIO_NO_HRTF_MESSAGE"));
            set (Keys::TEMP_internalRibbonHeaderTextWidth, 5);
            set (Keys::TEMP_internalRibbonColor, noticeColour);
            set (Keys::TEMP_internalRibbonHeaderTextColor, noticeTextColour);
            set (Keys::TEMP_internalRibbonDismissable, false);
            set (Keys::TEMP_internalRibbonAlertIconShow, true);
            set (Keys::TEMP_internalRibbonShowURLButton, false);
            set (Keys::TEMP_internalRibbonShowChangeViewStateButton, false);
            break;

        default:
            break;
    }
}

} // namespace ambiro
