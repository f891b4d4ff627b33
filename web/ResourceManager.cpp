#include "web/ResourceManager.h"

#include "web/ServiceAvailability.h"

namespace ambiro
{
namespace
{
std::unique_ptr<ResourceManager>& getOwner()
{
    static std::unique_ptr<ResourceManager> owner;
    return owner;
}
} // namespace

ResourceManager& ResourceManager::getInstance()
{
    auto& owner = getOwner();

    if (owner == nullptr)
        owner.reset (new ResourceManager());

    return *owner;
}

void ResourceManager::destroyInstance()
{
    getOwner().reset();
}

ResourceManager::~ResourceManager() = default;

void ResourceManager::requestStart()
{
    startRequested = true;

    // The download of the headset and tutorial resources is not built yet.
    logWebServiceUnavailable ("v1.0/resources");
}

} // namespace ambiro
