#pragma once

#include "ui/toolkit/AnimatedGIF.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** Shows an asynchronous alert without icon, its title and message looked up
    by localisation key, with the single default button, through
    showQueuedAlert. Message thread only.
*/
void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey);

/** Shows an alert without icon with one OK button, one at a time: an alert
    asked for while another is shown waits until that one is dismissed, and
    one that says what a shown or waiting alert says is dropped. The alert
    stays on top of the program's windows and takes the keyboard focus, so
    that the one alert the player sees is the one that takes the click.
    Message thread only.
*/
void showQueuedAlert (const juce::String& title, const juce::String& message);

/** The alert shown by showQueuedAlert now, or null; and how many wait. */
juce::AlertWindow* getShownQueuedAlert();
int getNumWaitingAlerts();

/** An alert with a "Learn More" link under its message. The caller adds the
    buttons, marks the primary one and shows it as any alert. Message thread only.
*/
class LinkAlertWindow : public juce::AlertWindow
{
public:
    /** The area under the message that holds the link. */
    class CustomArea : public juce::Component
    {
    public:
        CustomArea();
        ~CustomArea() override;
        void resized() override;

        juce::HyperlinkButton link { "CUSTOM_AREA_LINK", {} };
    };

    LinkAlertWindow (const juce::String& title, const juce::String& message);
    ~LinkAlertWindow() override;

    /** Replaces the link's caption; the area keeps its size. */
    void applyText (const juce::String& text);

    /** The address a click on the link opens in the user's browser (http or https only). */
    void setLinkUrl (const juce::String& address);

    CustomArea area;
};

/** An alert that plays a looping animation above its buttons (the program's
    embedded clip), scaled down to the maximum width when wider. The clip
    plays while the window is visible and pauses while it is hidden.
    Message thread only.
*/
class VideoAlertWindow : public juce::AlertWindow
{
public:
    VideoAlertWindow (const juce::String& title, const juce::String& message, int maximumVideoWidth);
    VideoAlertWindow (const juce::String& title, const juce::String& message, int maximumVideoWidth,
                      const void* clipData, size_t clipSize);
    ~VideoAlertWindow() override;

    void visibilityChanged() override;

    AnimatedGIFComponent video;
};

/** Lists running processes: true when one runs under the executable name
    (letter case ignored). The platform's process list by default.
*/
using ProcessLister = std::function<bool (const juce::String& executableName)>;

/** The executable the companion application's service runs as. */
inline constexpr const char* companionAppExecutable = "tonkrad.exe";

/** Posts the companion-application warning to the message thread when the
    application runs, unless the current user asked not to be reminded or a
    first-time setup page before the finish page is shown. Message thread.
*/
void checkCompanionAppRunning (juce::ValueTree state, const ProcessLister& lister = {});

/** Shows the warning: a video alert with OK (1, primary) and "Don't Remind
    Me Again" (0), deleted when dismissed. Message thread only.
*/
void showCompanionAppWarning (juce::ValueTree state);

/** The warning's result: 0 remembers, in the current user's record, not to
    show it again; anything else changes nothing.
*/
void companionAppWarningResult (juce::ValueTree state, int result);

} // namespace ambiro
