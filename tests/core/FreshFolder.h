#pragma once

#include "core/AppPaths.h"

namespace ambiro::test
{

/** An empty folder of the given name inside the test's data folder; whatever
    an earlier case left there is removed first.
*/
inline juce::File makeFreshFolder (const juce::String& name)
{
    auto folder = AppPaths::getDataFolder().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

} // namespace ambiro::test
