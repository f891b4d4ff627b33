/*
 * Puts up modal alerts that delete themselves when dismissed, and reports the player's choice
 * through callbacks instead of waiting for it. Plain alerts pass through one queue, where each
 * dismissal posts the showing of the next. Two alert window classes add a component of their own
 * under the message, a link or an animation, which they own and must take out again before they
 * are destroyed. The companion check reads the state tree, asks a process lister and posts its
 * warning, whose result may be written back to the user's record so that later checks stop early.
 * The warning does not go through the queue.
 */
#include "ui/toolkit/AlertWindows.h"

#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/ExternalUrl.h"
#include "platform/ProcessList.h"

#include <BinaryData.h>

#include <algorithm>
#include <deque>

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
struct AlertText
{
    juce::String title, message;

    // Title and message must both match for add to treat two alerts as the same.
    bool operator== (const AlertText& other) const { return title == other.title && message == other.message; }
};

/** The alerts of showQueuedAlert: the one shown and those waiting for it. */
struct AlertQueue
{
    // Becomes null by itself when the window is deleted, which is how the queue learns that the
    // place is free.
    juce::Component::SafePointer<juce::AlertWindow> shown;
    // Keeps its old value after the alert has gone, so it means something only while shown is not
    // null.
    AlertText shownText;
    std::deque<AlertText> waiting;

    // With A shown, adding A is dropped, B waits, a second B is dropped and C waits behind B. Once
    // A is dismissed, A can be asked for again.
    void add (AlertText text)
    {
        if ((shown != nullptr && shownText == text) || std::find (waiting.begin(), waiting.end(), text) != waiting.end())
            return;

        waiting.push_back (std::move (text));
        showNext();
    }

    void showNext()
    {
        // Safe to call at any time: it does nothing while an alert is up or none waits, so add and
        // the dismissal callback need no checks of their own.
        if (shown != nullptr || waiting.empty())
            return;

        shownText = waiting.front();
        waiting.pop_front();

        auto* alert = new juce::AlertWindow (shownText.title, shownText.message, juce::MessageBoxIconType::NoIcon);
        // Return and Escape both press OK, and the callback ignores the result.
        alert->addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::returnKey),
                          juce::KeyPress (juce::KeyPress::escapeKey));
        // Above the program's own windows (the Sonar window is on top too),
        // so that it can never hide behind the window it blocks.
        alert->setAlwaysOnTop (true);
        shown = alert;

        // The framework runs this callback before it deletes the window, so shown is not yet null
        // there. Calling showNext directly would return at once and the waiting alerts would be
        // stuck; posting it lets the deletion happen first. The final true hands the window's
        // deletion to the framework.
        alert->enterModalState (true, juce::ModalCallbackFunction::create (
                                          [] (int)
                                          {
                                              // Dismissed: the next one, once this one has gone.
                                              juce::MessageManager::callAsync ([] { instance().showNext(); });
                                          }),
                                true);
        alert->toFront (true);
    }

    static AlertQueue& instance()
    {
        // Made on first use and kept until the program ends, so the posted callback can reach it
        // without capturing anything.
        static AlertQueue queue;
        return queue;
    }
};
} // namespace

void showQueuedAlert (const juce::String& title, const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD
    AlertQueue::instance().add ({ title, message });
}

juce::AlertWindow* getShownQueuedAlert()
{
    // The window deletes itself when dismissed, so callers should ask again and not keep the
    // pointer.
    return AlertQueue::instance().shown.getComponent();
}

int getNumWaitingAlerts()
{
    // The alert on screen is not counted, as it left the list when it was shown.
    return (int) AlertQueue::instance().waiting.size();
}

void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey)
{
    // Translated at the time of the request: a waiting alert keeps that language, and duplicates
    // are found by their translated text.
    showQueuedAlert (localise (titleKey), localise (messageKey));
}

//==============================================================================
LinkAlertWindow::CustomArea::CustomArea()
{
    addAndMakeVisible (link);
}

LinkAlertWindow::CustomArea::~CustomArea() = default;

void LinkAlertWindow::CustomArea::resized()
{
    link.setBounds (getLocalBounds());
}

LinkAlertWindow::LinkAlertWindow (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon)
{
    // The caption must be set before the area is measured below.
    area.link.setButtonText (localise ("WARN_LINK_LEARN_MORE"));

    // The link speaks in the face the look gives the alert's text buttons.
    juce::TextButton probe;
    // The look wants a button to choose a font for, and none has been added yet, so an empty one
    // stands in.
    const auto font = getLookAndFeel().getTextButtonFont (probe, getLookAndFeel().getAlertWindowButtonHeight());
    area.link.setFont (font, false, juce::Justification::centred);
    // Rounded up with 5 px to spare, so the caption is not cut: a text 83.2 px wide gives 89.
    // Setting the size also lays out the link through resized.
    area.setSize ((int) std::ceil (font.getStringWidthFloat (area.link.getButtonText())) + 5,
                  (int) std::ceil (font.getHeight()));
    addCustomComponent (&area);
}

LinkAlertWindow::~LinkAlertWindow()
{
    // The alert holds only a pointer to the area, and members are destroyed before the base class,
    // so it is taken out first. Index 0 is the one added in the constructor.
    removeCustomComponent (0);
}

void LinkAlertWindow::applyText (const juce::String& text)
{
    area.link.setButtonText (text);
}

void LinkAlertWindow::setLinkUrl (const juce::String& address)
{
    // The framework's hyperlink would hand any scheme to the desktop: the
    // link keeps the empty address it was made with, and only http and https
    // addresses are opened, through our own opener. (Assigning it an empty
    // address again would copy an empty block, a null memcpy in the framework.)
    area.link.setTooltip (address);
    // The address is captured by copy, so it may outlive the caller's string; a second call
    // replaces the handler.
    area.link.onClick = [address] { openExternalUrl (address); };
}

//==============================================================================
VideoAlertWindow::VideoAlertWindow (const juce::String& title, const juce::String& message, int maximumVideoWidth)
    : VideoAlertWindow (title, message, maximumVideoWidth, BinaryData::companion_clip_gif,
                        (size_t) BinaryData::companion_clip_gifSize)
{
}

VideoAlertWindow::VideoAlertWindow (const juce::String& title, const juce::String& message, int maximumVideoWidth,
                                    const void* clipData, size_t clipSize)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon), video (clipData, clipSize)
{
    // Data without frames leaves the component at zero size. It is still added below, so the
    // destructor finds it at index 0.
    if (video.gif->getNumFrames() > 0)
    {
        auto width = video.gif->getNaturalBounds().getWidth();
        auto height = video.gif->getNaturalBounds().getHeight();
        if (maximumVideoWidth > 0 && width > maximumVideoWidth)
        {
            // Height first, while width still holds the natural value: 800 x 450 with a maximum of
            // 500 gives 281.25, rounded to 281, by 500. A maximum of zero or less means no limit.
            height = juce::roundToInt ((double) height * maximumVideoWidth / width);
            width = maximumVideoWidth;
        }
        // Must come before addCustomComponent, which lays out the alert around the component's
        // current size.
        video.setSize (width, height);
    }

    addCustomComponent (&video);
}

VideoAlertWindow::~VideoAlertWindow()
{
    // Playback is stopped before the component leaves the window.
    video.setPlaying (false);
    removeCustomComponent (0);
}

void VideoAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();
    video.setPlaying (isVisible());
}

//==============================================================================
void checkCompanionAppRunning (juce::ValueTree state, const ProcessLister& lister)
{
    // The two tree lookups come before the process list is asked, so a user who opted out costs no
    // process scan.
    const auto skip = (bool) getCurrentUserProperty (state, Keys::skip_tonkra_warning);
    const auto view = (int) state.getProperty (Keys::ViewState);
    if (skip || (view >= ftuiWelcomeView && view <= ftuiHeadTrackingView))
        return;

    // An empty lister, the default argument, falls back to the platform's own list; passing one
    // replaces it, for example with a fixed answer.
    const auto running = lister ? lister (companionAppExecutable) : isProcessRunning (companionAppExecutable);
    // The captured tree refers to the same shared data and keeps it alive until the message runs.
    // The warning is not checked again at that point.
    if (running)
        juce::MessageManager::callAsync ([state] { showCompanionAppWarning (state); });
}

void showCompanionAppWarning (juce::ValueTree state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* alert = new VideoAlertWindow (localise ("WARN_TONKRA_TITLE"), localise ("WARN_TONKRA_MESSAGE"), 500);
    // Held in a variable so that the button and the primary marking use the same translated
    // caption.
    const auto okText = localise ("WARN_STEREO_OK_BUTTON");
    alert->addButton (okText, 1);
    alert->addButton (localise ("WARN_STEREO_DONT_REMIND_BUTTON"), 0);
    markPrimaryAlertButton (alert, okText);
    alert->enterModalState (
        true, juce::ModalCallbackFunction::create ([state] (int result) { companionAppWarningResult (state, result); }),
        true);
}

void companionAppWarningResult (juce::ValueTree state, int result)
{
    if (result != 0)
        return;

    // Without a current user record the choice is not stored, and the next check may warn again.
    if (auto* user = getCurrentUserRecord (state))
        user->setProperty (Keys::skip_tonkra_warning, true);
}

} // namespace ambiro
