#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** The web service's per-user HRTF counters; -1 in all four marks a failed or
    unanswered request.
*/
struct UserHrtfInfo
{
    int imagesAllowed = -1;
    int imagesSubmitted = -1;
    int pullsAllowed = -1;
    int pullsMade = -1;

    bool isValid() const noexcept { return imagesAllowed != -1 || pullsAllowed != -1; }
};

/** Finishes adding a user: saves, makes the user current with the given HRTF
    entry, clears `NoNetwork` and counts the addition in `TEMP_RefreshUserData`.
    Message thread.
*/
void applyRefreshedUserData (juce::ValueTree state, int userIndex, int hrtfIndex);

/** From any thread: on the message thread, shows the first-time head-tracking
    page and then saves and applies the default settings (both as queued commands).
*/
void postSaveApplyDefaultsAndChangeView (juce::ValueTree state);

/** Asks the web service for a user's HRTF counters. Blocks until the reply, so
    it must never run on the message thread: there it returns the failure value
    at once.
*/
UserHrtfInfo fetchUserHrtfInfo (const juce::String& userId);

/** fetchUserHrtfInfo for the current user. Worker threads only: the user id is
    read on the message thread, which this thread waits for.
*/
UserHrtfInfo fetchCurrentUserHrtfInfo (juce::ValueTree state);

/** Called by the first-time sign-in screens on their worker thread after a failed
    attempt. Below the third attempt it passes the text to the callback and
    shows and enables the component on the message thread (waiting for it); from the
    third attempt on it shows the "Max Tries Reached" alert and returns to the
    welcome page (posted to the message thread).
*/
void retryOrReturnToWelcome (juce::ValueTree state, int attempt, std::function<void (const juce::String&)> callback,
                             const juce::String& text, juce::Component* component);

} // namespace ambiro
