#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace ambiro
{

/** Keeps the embedding components that are no longer needed until the calls
    the framework posted to them have run, then deletes them.

    The framework's embedding component answers a size change of the embedded
    window by posting a call to itself through a bare pointer, and deleting
    the component does not cancel that call: a browser closed just after its
    window moved would have it run on freed memory. A retired component is
    taken off the screen and cut from the embedded window at once (so that it
    posts nothing more), and deleted by a call posted after every call it may
    have posted. Those still held at shutdown are deleted with the framework's
    other leftovers, before its window system goes. Message thread only.
*/
class RetiredEmbeds final : public juce::DeletedAtShutdown
{
public:
    ~RetiredEmbeds() override;

    /** Takes the component off the screen and deletes it once the calls
        posted before now have run; at once when the message loop has stopped,
        since nothing posted runs any more. */
    static void retire (std::unique_ptr<juce::XEmbedComponent> embed);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RetiredEmbeds)

private:
    RetiredEmbeds() = default;

    /** Posted calls run in order: each release ends the oldest one held. */
    void releaseOldest();

    std::vector<std::unique_ptr<juce::XEmbedComponent>> held;
};

} // namespace ambiro
