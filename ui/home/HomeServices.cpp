/*
 * Binds the home screen's service slots to the audio engine, the managers and the platform, so the
 * screen calls nothing but std::function members. Free functions are stored directly. The
 * singletons are looked up inside lambdas at each call, so filling the struct does not itself
 * touch a manager.
 */
#include "ui/home/HomeServices.h"

#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "audio/hrtf/HRTFManager.h"
#include "core/Commands.h"
#include "core/StateKeys.h"
#include "headtracking/HeadTrackingManager.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/WebView2Component.h"
#include "web/ResourceManager.h"

#include <ctime>

namespace ambiro
{

namespace
{
int localDayOfYear()
{
    const auto now = std::time (nullptr);
    std::tm local {};

    if (localtime_r (&now, &local) == nullptr)
        return 0;

    // tm_yday counts from 0, so 1 February gives 31; 1 January gives 0, the same value as the
    // failure above.
    return local.tm_yday;
}
} // namespace

HomeServices HomeServices::makeDefault()
{
    HomeServices s;
    // The order must follow HomeEndpoint's fields: getGain, setGain, isMuted, setMuted. Swapping
    // the two setters would still compile, as float and bool convert to each other.
    s.virtualDevice = { getVirtualDeviceGain, setVirtualDeviceGain, isVirtualDeviceMuted, setVirtualDeviceMuted };
    s.output = { getCurrentOutputGain, setCurrentOutputGain, isCurrentOutputMuted, setCurrentOutputMuted };
    s.watchEndpoint = [] (const juce::String& id) -> std::unique_ptr<juce::ChangeBroadcaster>
    { return std::make_unique<VolumeChangeListener> (id); };
    s.invokeCommand = [] (int id) { invokeCommandAsync (id); };
    s.refreshHrtf = [] (const juce::String& hrtfId, const juce::String& imageId)
    { HRTFManager::getInstance().refreshHRTF (hrtfId, imageId); };
    s.getDayOfYear = localDayOfYear;
    s.openUrl = [] (const juce::String& address) { openExternalUrl (address); };
    s.getNotification = []
    {
        const auto& resources = ResourceManager::getInstance();
        return std::pair { resources.getNotificationTitle(), resources.getNotificationMessage() };
    };
    // The listener method is called directly because setting a tree property to the value it
    // already has notifies nobody.
    s.reapplyHeadTracking = [] (juce::ValueTree state)
    { HeadTrackingManager::getInstance().valueTreePropertyChanged (state, StateKeys::DoHeadTracking); };
    // Pages open inside the window wherever the embedded browser can run.
    s.hasStoreView = [] { return WebView2Component::isRuntimeAvailable(); };
    s.checkCompanionApp = [] (juce::ValueTree state) { checkCompanionAppRunning (state); };
    return s;
}

} // namespace ambiro
