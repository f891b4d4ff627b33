#include "audio/BinauralRenderer.h"

namespace ambiro
{
namespace
{
// Head tracking is not part of this build yet: the scene never turns.
struct NoHeadTracking final : BinauralRenderer::HeadTracker
{
    bool isTrackingActive() const noexcept override { return false; }
    void pollHeadYaw (float&) noexcept override { }
};
} // namespace

std::unique_ptr<BinauralRenderer::HeadTracker> makeApplicationHeadTracker()
{
    return std::make_unique<NoHeadTracking>();
}

} // namespace ambiro
