#include "platform/HeadTrackerLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
template <typename Function>
bool bind (void* module, const char* name, Function& target, juce::String& missing)
{
    dlerror();

    if (auto* symbol = dlsym (module, name); symbol != nullptr)
    {
        target = reinterpret_cast<Function> (symbol);
        return true;
    }

    if (missing.isEmpty())
        missing = name;

    return false;
}
} // namespace

HeadTrackerLibrary::HeadTrackerLibrary (const juce::File& folder)
{
    // An unknown folder means no library, never the root folder.
    if (folder == juce::File())
        return;

    // juce::File keeps absolute paths only, so the loader never searches for it.
    file = folder.getChildFile (fileName);

    if (! file.existsAsFile())
        return;

    module = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        status = Status::notLoadable;
        const auto* message = dlerror();
        problem = message != nullptr ? juce::String (message) : juce::String ("cannot be loaded");
        return;
    }

    EntryPoints bound;
    juce::String missing;
    auto ok = bind (module, "getHTVersionNumber", bound.getHTVersionNumber, missing);
    ok &= bind (module, "createHeadTracker", bound.createHeadTracker, missing);
    ok &= bind (module, "destroyHeadTracker", bound.destroyHeadTracker, missing);
    ok &= bind (module, "setCameraInput", bound.setCameraInput, missing);
    ok &= bind (module, "getCameraOutput", bound.getCameraOutput, missing);
    ok &= bind (module, "getOrientation", bound.getOrientation, missing);
    ok &= bind (module, "startCalibration", bound.startCalibration, missing);
    ok &= bind (module, "stopCalibration", bound.stopCalibration, missing);
    ok &= bind (module, "setCalibration", bound.setCalibration, missing);
    ok &= bind (module, "getCalibration", bound.getCalibration, missing);
    ok &= bind (module, "setFieldStretchFactor", bound.setFieldStretchFactor, missing);
    ok &= bind (module, "refreshHT", bound.refreshHT, missing);

    if (! ok)
    {
        status = Status::missingEntryPoint;
        problem = "no entry point " + missing;
        dlclose (module);
        module = nullptr;
        return;
    }

    entryPoints = bound;
    status = Status::bound;
}

HeadTrackerLibrary::~HeadTrackerLibrary()
{
    if (module != nullptr)
        dlclose (module);
}

juce::File HeadTrackerLibrary::getDefaultFolder()
{
    // The kernel's link names the executable itself. The framework's
    // executable location comes from argv[0], which is relative to the working
    // directory when the program was found on the PATH.
    char path[4096] = {};
    const auto length = readlink ("/proc/self/exe", path, sizeof (path) - 1);

    if (length <= 0 || (size_t) length >= sizeof (path) - 1)
        return {};

    return juce::File (juce::String::fromUTF8 (path, (int) length)).getParentDirectory();
}

} // namespace ambiro
