#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** Hands immutable objects (filter sets) from loader threads to one
    real-time reader without locks or allocation on the reader's side.

    Loaders publish complete objects; the reader picks up the latest one at
    the start of each block. Objects are freed only by loader threads, once
    the reader has marked them as no longer in use (two hazard slots: the
    object in use and the one it is fading from).
*/
template <typename ObjectType>
class RealtimeExchange
{
public:
    RealtimeExchange() = default;

    /** Makes the object the latest one (nullptr for none) and frees the
        objects the reader has left. Any thread but the reader's.
    */
    void publish (std::unique_ptr<ObjectType> next)
    {
        const std::scoped_lock lock (ownerLock);
        auto* raw = next.get();

        if (next != nullptr)
            owned.push_back (std::move (next));

        latest.store (raw);
        collect();
    }

    /** Frees the objects the reader has left. Any thread but the reader's. */
    void collectGarbage()
    {
        const std::scoped_lock lock (ownerLock);
        collect();
    }

    /** The latest object, valid for the reader until its next acquire() (or
        for as long as it is held with holdPrevious()). Reader thread only.
    */
    ObjectType* acquire() noexcept
    {
        auto* candidate = latest.load();

        for (;;)
        {
            hazards[0].store (candidate);
            auto* again = latest.load();

            if (again == candidate)
                return candidate;

            candidate = again;
        }
    }

    /** Keeps an object returned by the last acquire() valid across the next
        one (nullptr releases it). Reader thread only.
    */
    void holdPrevious (ObjectType* object) noexcept { hazards[1].store (object); }

    /** The latest object, for loader threads that build on it. */
    const ObjectType* peekLatest() const noexcept { return latest.load(); }

private:
    void collect()
    {
        const auto* inUse = hazards[0].load();
        const auto* previous = hazards[1].load();
        const auto* newest = latest.load();

        owned.erase (std::remove_if (owned.begin(), owned.end(),
                                     [&] (const auto& object)
                                     {
                                         const auto* p = object.get();
                                         return p != inUse && p != previous && p != newest;
                                     }),
                     owned.end());
    }

    std::atomic<ObjectType*> latest { nullptr };
    std::atomic<ObjectType*> hazards[2] { { nullptr }, { nullptr } };
    std::mutex ownerLock;
    std::vector<std::unique_ptr<ObjectType>> owned;
};

} // namespace ambiro
