#include "core/Version.h"

namespace ambiro
{

juce::String getApplicationVersionText()
{
    static const juce::String version = []
    {
        auto parts = juce::StringArray::fromTokens (getBuildVersion(), ".", {});
        // The range is clipped, so shorter versions pass unchanged.
        parts.removeRange (3, parts.size());
        return parts.joinIntoString (".");
    }();

    return version;
}

} // namespace ambiro
