#include "ui/toolkit/LookAndFeelSingletons.h"

#include <vector>

namespace ambiro
{
namespace
{
struct Instance
{
    std::type_index type;
    std::unique_ptr<juce::LookAndFeel> look;
};

/** In the order of making. A few dozen classes: a linear search is enough. */
std::vector<Instance>& getInstances()
{
    static std::vector<Instance> instances;
    return instances;
}
} // namespace

std::recursive_mutex& LookAndFeelSingletons::getLock()
{
    static std::recursive_mutex lock;
    return lock;
}

juce::LookAndFeel* LookAndFeelSingletons::findByType (std::type_index type)
{
    const std::lock_guard<std::recursive_mutex> guard (getLock());

    for (auto& instance : getInstances())
        if (instance.type == type)
            return instance.look.get();

    return nullptr;
}

void LookAndFeelSingletons::keep (std::type_index type, std::unique_ptr<juce::LookAndFeel> look)
{
    getInstances().push_back ({ type, std::move (look) });
}

void LookAndFeelSingletons::forEach (const std::function<void (juce::LookAndFeel&)>& function)
{
    // By index, each step under the lock: the function may make a look, which
    // grows the list.
    for (size_t index = 0;; ++index)
    {
        juce::LookAndFeel* look = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> guard (getLock());
            if (index >= getInstances().size())
                return;
            look = getInstances()[index].look.get();
        }
        function (*look);
    }
}

void LookAndFeelSingletons::destroyAll()
{
    std::vector<Instance> doomed;

    {
        const std::lock_guard<std::recursive_mutex> guard (getLock());
        doomed.swap (getInstances());
    }

    // Newest first: a look that another's constructor fetched is older than
    // that maker, so a maker never outlives what it refers to.
    while (! doomed.empty())
        doomed.pop_back();
}

int LookAndFeelSingletons::size()
{
    const std::lock_guard<std::recursive_mutex> guard (getLock());
    return (int) getInstances().size();
}

} // namespace ambiro
