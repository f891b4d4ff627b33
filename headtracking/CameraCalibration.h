#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The tracker's calibration angles. */
struct CameraCalibration
{
    float pitch = 0.0f;
    float roll = 0.0f;
    float yaw = 0.0f;

    bool operator== (const CameraCalibration& other) const noexcept
    {
        return pitch == other.pitch && roll == other.roll && yaw == other.yaw;
    }
};

/** Stores the calibration of the chosen camera (`HTCameraName`) in the
    current user's record, in `ht_camera_calibration_array`: the first entry
    with that camera name is updated, otherwise one is appended. Nothing
    happens without a current user or a camera name. Message thread.
*/
void saveCameraCalibration (const juce::ValueTree& state, float pitch, float roll, float yaw);

/** The stored calibration of the chosen camera (the last matching entry
    counts); zeros when nothing is stored for it. Names compare exactly.
*/
CameraCalibration loadCameraCalibration (const juce::ValueTree& state);

} // namespace ambiro
