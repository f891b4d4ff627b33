#pragma once

/* The C interface of the head-tracking library, libGazelink.so.

   The library is not part of this program: it is loaded at run time when a
   copy lies beside the executable. These are the records it exchanges and the
   types of its twelve entry points, in the order the program looks them up.
   Every entry point but the first two takes the tracker handle first.
*/

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef void* GazelinkTracker;

    /* The orientation of the head. The program reads only the yaw (degrees,
       byte offset 16) and the no-face flag (byte offset 24: non-zero when no
       face is seen); the rest belongs to the library. */
    typedef struct GazelinkOrientation
    {
        float reserved[4];
        float yaw;
        float reserved2;
        uint8_t noFace;
        uint8_t reserved3[7];
    } GazelinkOrientation;

    /* The tracker's calibration: three angles, in the order pitch, yaw, roll. */
    typedef struct GazelinkCalibration
    {
        float pitch;
        float yaw;
        float roll;
    } GazelinkCalibration;

    typedef int32_t (*GazelinkGetVersionNumberFn) (void);
    typedef GazelinkTracker (*GazelinkCreateTrackerFn) (void);
    typedef void (*GazelinkDestroyTrackerFn) (GazelinkTracker);
    /* Pixels are rows of three bytes per pixel in the order blue, green, red,
       packed without padding, top row first. */
    typedef void (*GazelinkSetCameraInputFn) (GazelinkTracker, const uint8_t* pixels, int32_t width, int32_t height);
    typedef void* (*GazelinkGetCameraOutputFn) (GazelinkTracker);
    typedef GazelinkOrientation (*GazelinkGetOrientationFn) (GazelinkTracker);
    typedef void (*GazelinkStartCalibrationFn) (GazelinkTracker);
    typedef void (*GazelinkStopCalibrationFn) (GazelinkTracker);
    typedef void (*GazelinkSetCalibrationFn) (GazelinkTracker, const GazelinkCalibration*);
    typedef GazelinkCalibration (*GazelinkGetCalibrationFn) (GazelinkTracker);
    typedef void (*GazelinkSetFieldStretchFactorFn) (GazelinkTracker, float);
    typedef void (*GazelinkRefreshFn) (GazelinkTracker);

#ifdef __cplusplus
}

static_assert (offsetof (GazelinkOrientation, yaw) == 16, "the yaw lies at byte 16");
static_assert (offsetof (GazelinkOrientation, noFace) == 24, "the no-face flag lies at byte 24");
static_assert (sizeof (GazelinkCalibration) == 12, "three floats");
#endif
