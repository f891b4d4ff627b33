#include "app/AppServices.h"

#include "audio/engine/EndpointControl.h"
#include "audio/hrtf/HRTFManager.h"
#include "core/DataLogger.h"
#include "headtracking/HeadTrackingManager.h"
#include "platform/EndpointBackend.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "web/ResourceManager.h"
#include "web/StatusCheck.h"
#include "web/WebAlerts.h"
#include "web/WebWorkers.h"

namespace ambiro
{

AppServices::~AppServices()
{
    stop ({});
}

void AppServices::openLog (juce::ValueTree state)
{
    auto& logger = getDataLoggerOwner();
    logger.reset();
    logger = std::make_unique<DataLogger> (std::move (state));
    running = true;
}

void AppServices::startServices (juce::ValueTree state)
{
    auto headTracking = HeadTrackingManager::Services::makeDefault();
    headTracking.isVirtualDeviceMuted = [] (const juce::ValueTree& tree) { return isVirtualDeviceMuted (tree); };
    HeadTrackingManager::getInstance (state, std::move (headTracking));

    HRTFManager::getInstance().setState (state);
    servicesStarted = true;
}

void AppServices::stop (const std::function<void()>& closeInterface)
{
    if (! std::exchange (running, false))
        return;

    if (servicesStarted)
        HeadTrackingManager::getInstance().shutdown();

    if (closeInterface)
        closeInterface();

    // No component uses a look any more: the skin's looks go now, while the
    // framework (and the typefaces their fonts hold) still exist.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    LookAndFeelSingletons::destroyAll();

    HRTFManager::getInstance().shutdown();
    joinWebWorkers();
    setProfileUpdateStarter (nullptr);
    setWebAlertHandler (nullptr);

    // The sound-server connection goes after the engine, its capture and the
    // volume listeners, which used it until the window went.
    shutdownEndpointBackend();

    // Singletons with threads, timers or looks must go before the framework does.
    if (std::exchange (servicesStarted, false))
        HeadTrackingManager::destroyInstance();

    ResourceManager::destroyInstance();

    writeLogLine ("Shutdown", "Services stopped");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    getDataLoggerOwner().reset();
}

} // namespace ambiro
