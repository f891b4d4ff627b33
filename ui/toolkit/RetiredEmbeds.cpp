/*
 * Queues each retired component and posts one release for it, so the n-th release to run deletes
 * the n-th component queued.
 */
#include "ui/toolkit/RetiredEmbeds.h"

namespace ambiro
{

JUCE_IMPLEMENT_SINGLETON (RetiredEmbeds)

RetiredEmbeds::~RetiredEmbeds()
{
    clearSingletonInstance();
}

void RetiredEmbeds::retire (std::unique_ptr<juce::XEmbedComponent> embed)
{
    if (embed == nullptr)
        return;

    embed->removeClient();
    if (auto* parent = embed->getParentComponent())
        parent->removeChildComponent (embed.get());

    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->hasStopMessageBeenSent())
        return;

    getInstance()->held.push_back (std::move (embed));
    juce::MessageManager::callAsync (
        []
        {
            // At shutdown the instance may be gone before this call runs; asking without creating
            // avoids making a new one.
            if (auto* retired = getInstanceWithoutCreating())
                retired->releaseOldest();
        });
}

void RetiredEmbeds::releaseOldest()
{
    if (! held.empty())
        held.erase (held.begin());
}

} // namespace ambiro
