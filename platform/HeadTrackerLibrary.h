#pragma once

#include "platform/GazelinkInterface.h"

#include <juce_core/juce_core.h>

namespace ambiro
{

/** The head-tracking library, loaded at run time.

    Only "libGazelink.so" in the given folder (the executable's folder) is
    ever loaded, by its absolute path: never from the working directory or
    the library search path, which another program or user could fill. The
    twelve entry points are bound by name, all or nothing: a library that
    lacks one is unloaded again and nothing of it is called.

    Construct and destroy on one thread; once constructed, the entry points
    never change and may be read from any thread.
*/
class HeadTrackerLibrary
{
public:
    static constexpr const char* fileName = "libGazelink.so";

    enum class Status
    {
        notFound,          ///< no such file in the folder
        notLoadable,       ///< the file is there but could not be loaded
        missingEntryPoint, ///< loaded, but an entry point is missing
        bound              ///< loaded and every entry point bound
    };

    /** The twelve entry points, in lookup order; all null unless bound. */
    struct EntryPoints
    {
        GazelinkGetVersionNumberFn getHTVersionNumber = nullptr;
        GazelinkCreateTrackerFn createHeadTracker = nullptr;
        GazelinkDestroyTrackerFn destroyHeadTracker = nullptr;
        GazelinkSetCameraInputFn setCameraInput = nullptr;
        GazelinkGetCameraOutputFn getCameraOutput = nullptr;
        GazelinkGetOrientationFn getOrientation = nullptr;
        GazelinkStartCalibrationFn startCalibration = nullptr;
        GazelinkStopCalibrationFn stopCalibration = nullptr;
        GazelinkSetCalibrationFn setCalibration = nullptr;
        GazelinkGetCalibrationFn getCalibration = nullptr;
        GazelinkSetFieldStretchFactorFn setFieldStretchFactor = nullptr;
        GazelinkRefreshFn refreshHT = nullptr;
    };

    /** Loads fileName from the folder when it is there as a file. */
    explicit HeadTrackerLibrary (const juce::File& folder);
    ~HeadTrackerLibrary();

    /** The folder of the running executable: the only place the program looks. */
    static juce::File getDefaultFolder();

    Status getStatus() const noexcept { return status; }
    bool isBound() const noexcept { return status == Status::bound; }

    /** The loader's message, or the name of the missing entry point. */
    const juce::String& getProblem() const noexcept { return problem; }

    const juce::File& getFile() const noexcept { return file; }
    const EntryPoints& getEntryPoints() const noexcept { return entryPoints; }

private:
    juce::File file;
    void* module = nullptr;
    Status status = Status::notFound;
    juce::String problem;
    EntryPoints entryPoints;

    JUCE_DECLARE_NON_COPYABLE (HeadTrackerLibrary)
};

} // namespace ambiro
