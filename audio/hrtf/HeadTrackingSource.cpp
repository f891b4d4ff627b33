#include "audio/hrtf/BinauralRenderer.h"

#include "headtracking/HeadTrackingManager.h"

namespace ambiro
{
namespace
{
// The process-wide head-tracking manager, reached without locks on the audio thread.
struct ApplicationHeadTracker final : BinauralRenderer::HeadTracker
{
    ApplicationHeadTracker() : manager (HeadTrackingManager::getInstance()) { }

    bool isTrackingActive() const noexcept override { return manager.isTrackingActive(); }
    void pollHeadYaw (float& yaw) noexcept override { manager.pollHeadYaw (yaw); }

    HeadTrackingManager& manager;
};
} // namespace

std::unique_ptr<BinauralRenderer::HeadTracker> makeApplicationHeadTracker()
{
    return std::make_unique<ApplicationHeadTracker>();
}

} // namespace ambiro
