/*
 * Connects the first-time setup pages to the functions that register users, query HRTF counters
 * and move on to head tracking. addSetupScreens() stores a builder under each page's view id; the
 * page is made only when its builder runs. The welcome, PIN and QR builders call
 * makeSetupServices() at that moment, while the finish page gets the state tree alone.
 */
#include "app/SetupScreens.h"

#include "app/UserFlows.h"
#include "app/UserRegistration.h"
#include "core/ViewId.h"
#include "ui/setup/QuenorFTUIFinishView.h"
#include "ui/setup/QuenorFTUIPINView.h"
#include "ui/setup/QuenorFTUIQRView.h"
#include "ui/setup/QuenorFTUIWelcomeView.h"

namespace ambiro
{

SetupServices makeSetupServices()
{
    SetupServices services;
    services.registerUser = registerExistingUser;
    // Gives -1 when the fetch fails, and also on the message thread, where fetchUserHrtfInfo()
    // refuses to block.
    services.fetchHrtfRequests = [] (const juce::String& userId) { return fetchUserHrtfInfo (userId).imagesSubmitted; };
    services.saveApplyDefaultsAndChangeView = postSaveApplyDefaultsAndChangeView;
    return services;
}

void addSetupScreens (QuenorSkin::Services& skin)
{
    skin.screens[ftuiWelcomeView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorFTUIWelcomeView> (std::move (tree), makeSetupServices()); };
    skin.screens[ftuiPinView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorFTUIPINView> (std::move (tree), makeSetupServices()); };
    skin.screens[ftuiQrView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorFTUIQRView> (std::move (tree), makeSetupServices()); };
    skin.screens[ftuiFinishView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorFTUIFinishView> (std::move (tree)); };
}

} // namespace ambiro
