/*
 * Keeps one set of calibration angles per camera name in the current user's record. Both functions
 * take the camera from `HTCameraName` in the state and compare names exactly, so the camera has to
 * be chosen before either is called. Saving edits a matching entry in place or appends a new one;
 * loading starts from zeros and overwrites them with what it finds.
 */
#include "headtracking/CameraCalibration.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{

void saveCameraCalibration (const juce::ValueTree& state, float pitch, float roll, float yaw)
{
    auto* record = getCurrentUserRecord (state);
    const auto cameraName = state.getProperty (StateKeys::HTCameraName).toString();

    if (record == nullptr || cameraName.isEmpty())
        return;

    // A reference into the record, used again below to copy the list. It stays valid because the
    // record itself is not changed until the final setProperty.
    const auto& stored = record->getProperty (StateKeys::ht_camera_calibration_array);

    if (const auto* entries = stored.getArray())
    {
        for (const auto& entry : *entries)
        {
            // The entry is const but refers to a shared object, so writing through this pointer
            // changes the stored entry without replacing the array.
            if (auto* object = entry.getDynamicObject();
                object != nullptr && object->getProperty (StateKeys::ht_camera_name).toString() == cameraName)
            {
                object->setProperty (StateKeys::ht_pitch, (double) pitch);
                object->setProperty (StateKeys::ht_roll, (double) roll);
                object->setProperty (StateKeys::ht_yaw, (double) yaw);
                return;
            }
        }
    }

    auto* entry = new juce::DynamicObject();
    entry->setProperty (StateKeys::ht_camera_name, cameraName);
    entry->setProperty (StateKeys::ht_pitch, (double) pitch);
    entry->setProperty (StateKeys::ht_roll, (double) roll);
    entry->setProperty (StateKeys::ht_yaw, (double) yaw);

    // Copying the list copies references, so the other cameras' entries are carried over as the
    // same objects. Without a list the new entry becomes the first.
    juce::Array<juce::var> entries;

    if (const auto* existing = stored.getArray())
        entries = *existing;

    // The var takes ownership of the new object, which is reference counted.
    entries.add (juce::var (entry));
    record->setProperty (StateKeys::ht_camera_calibration_array, entries);
}

CameraCalibration loadCameraCalibration (const juce::ValueTree& state)
{
    CameraCalibration calibration;
    const auto* record = getCurrentUserRecord (state);
    const auto cameraName = state.getProperty (StateKeys::HTCameraName).toString();

    if (record == nullptr || cameraName.isEmpty())
        return calibration;

    if (const auto* entries = record->getProperty (StateKeys::ht_camera_calibration_array).getArray())
    {
        // The loop goes on after a match, so a later entry replaces an earlier one: pitches 1 and
        // 4 under the same name give 4.
        for (const auto& entry : *entries)
        {
            if (const auto* object = entry.getDynamicObject();
                object != nullptr && object->getProperty (StateKeys::ht_camera_name).toString() == cameraName)
            {
                // An angle missing from the entry reads as 0.
                calibration.pitch = (float) static_cast<double> (object->getProperty (StateKeys::ht_pitch));
                calibration.roll = (float) static_cast<double> (object->getProperty (StateKeys::ht_roll));
                calibration.yaw = (float) static_cast<double> (object->getProperty (StateKeys::ht_yaw));
            }
        }
    }

    return calibration;
}

} // namespace ambiro
