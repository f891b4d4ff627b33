#include "audio/hrtf/HrtfSelection.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "audio/hrtf/HRTFManager.h"

namespace ambiro
{
namespace
{
const juce::var* getCatalogueEntry (const juce::DynamicObject& record, int index)
{
    const bool generic = record.getProperty (StateKeys::using_generic_hrtf);
    const auto* list = record.getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs).getArray();

    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return nullptr;

    return &list->getReference (index);
}
} // namespace

void requestHrtfLoad (const juce::String& hrtfId, const juce::String& imageId)
{
    HRTFManager::getInstance().refreshHRTF (hrtfId, imageId);
}

bool selectUserHrtf (juce::ValueTree state, int entryIndex)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return false;

    const auto* entry = getCatalogueEntry (*record, entryIndex);

    if (entry == nullptr)
        return false;

    const auto hrtfId = entry->getProperty (StateKeys::hrtf_id, {}).toString();
    const auto imageId = entry->getProperty (StateKeys::img_id, {}).toString();

    record->setProperty (StateKeys::curr_hrtf, entryIndex);
    record->setProperty (StateKeys::curr_hrtf_id, hrtfId);
    record->setProperty (StateKeys::curr_img_id, imageId);
    record->setProperty (StateKeys::curr_ambiro_id, entry->getProperty (StateKeys::ambiro_id, {}).toString());

    requestHrtfLoad (hrtfId, imageId);

    return hrtfId.isNotEmpty() && state.getProperty (StateKeys::CurrentHRTF).toString() == hrtfId
           && state.getProperty (StateKeys::CurrentHRTFimageID).toString() == imageId;
}

} // namespace ambiro
