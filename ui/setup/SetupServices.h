#pragma once

#include "web/ApiTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace ambiro
{

/** What the first-time setup screens need from the program's top (which
    lives above the screens): the application passes the real flows, tests
    their own. A missing function counts as a failure of its step.
*/
struct SetupServices
{
    /** Adds the user named by `TEMP_FTUIusername` to this device (1 success,
        2 already here, another value a failure whose text was reported).
        Blocks: called on a worker.
    */
    std::function<std::uint32_t (PullReason, StatusTextCallback, juce::ValueTree, std::atomic<double>*)>
        registerUser;

    /** The user's count of HRTF requests (photos), or -1 when the service did
        not answer. Blocks: called on a worker.
    */
    std::function<int (const juce::String& userId)> fetchHrtfRequests;

    /** Saves, applies the default settings and shows the head-tracking setup
        (posted to the message thread). Any thread.
    */
    std::function<void (juce::ValueTree)> saveApplyDefaultsAndChangeView;
};

} // namespace ambiro
