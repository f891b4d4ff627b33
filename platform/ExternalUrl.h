#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** True for the only addresses we hand to the desktop: http or https with a
    host, no control characters, at most a few kilobytes long.
*/
bool isOpenableExternalUrl (const juce::String& url);

/** Opens an http or https address in the user's browser through xdg-open,
    started directly with the address as its one argument: no shell ever sees
    it, so quotes, "$(...)" or backticks in it cannot run anything. Anything
    else (file:, a path, a program) is refused and logged. Returns true when
    xdg-open was started; does not wait for it. Callable on any thread.
*/
bool openExternalUrl (const juce::String& url);

} // namespace ambiro
