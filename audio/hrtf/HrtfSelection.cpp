/*
 * Turns a position in a user's HRTF catalogue into the ids that the HRTF manager loads. Selecting
 * an entry writes its ids into the current user's record on the message thread, then requests the
 * load from the calling thread with copies of them. Switching users instead reads the index stored
 * in the other record and leaves that record unchanged. Both paths pick the list by the record's
 * own flag and end in the same load request.
 */
#include "audio/hrtf/HrtfSelection.h"

#include "audio/hrtf/HRTFManager.h"
#include "core/MessageThreadCalls.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{
namespace
{
// The pointer refers into the record's own array, so it must be used before that list changes. A
// record without the flag reads as false and uses `hrtfs`.
const juce::var* getCatalogueEntry (const juce::DynamicObject& record, int index)
{
    const bool generic = record.getProperty (StateKeys::using_generic_hrtf);
    const auto* list = record.getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs).getArray();

    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return nullptr;

    return &list->getReference (index);
}

juce::String getEntryText (const juce::var& list, int index, const juce::Identifier& key)
{
    const auto* items = list.getArray();

    if (items == nullptr || ! juce::isPositiveAndBelow (index, items->size()))
        return {};

    const auto& entry = items->getReference (index);
    return entry.isObject() ? entry.getProperty (key, {}).toString() : juce::String();
}

} // namespace

void requestHrtfLoad (const juce::String& hrtfId, const juce::String& imageId)
{
    HRTFManager::getInstance().refreshHRTF (hrtfId, imageId);
}

std::optional<HrtfChoice> recordHrtfSelection (juce::ValueTree state, int entryIndex)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return std::nullopt;

    const auto* entry = getCatalogueEntry (*record, entryIndex);

    if (entry == nullptr)
        return std::nullopt;

    HrtfChoice choice { entry->getProperty (StateKeys::hrtf_id, {}).toString(),
                        entry->getProperty (StateKeys::img_id, {}).toString(),
                        entry->getProperty (StateKeys::ambiro_id, {}).toString() };

    // The index and the three ids are written together, so that they keep describing one entry.
    record->setProperty (StateKeys::curr_hrtf, entryIndex);
    record->setProperty (StateKeys::curr_hrtf_id, choice.hrtfId);
    record->setProperty (StateKeys::curr_img_id, choice.imageId);
    record->setProperty (StateKeys::curr_ambiro_id, choice.ambiroId);
    return choice;
}

int getNewestHrtfIndex (const juce::ValueTree& state)
{
    const auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return -1;

    const bool generic = record->getProperty (StateKeys::using_generic_hrtf);
    const auto* list = record->getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs).getArray();
    // An empty list also gives -1 (0 - 1); three entries give 2.
    return list != nullptr ? list->size() - 1 : -1;
}

bool selectUserHrtf (juce::ValueTree state, int entryIndex)
{
    // User records belong to the message thread; the load may run here.
    const auto choice = callOnMessageThread<std::optional<HrtfChoice>> (
        [state, entryIndex] { return recordHrtfSelection (state, entryIndex); });

    // The outer optional comes from the message-thread call, the inner one from
    // recordHrtfSelection; both must hold a value before the double dereference below.
    if (! choice.has_value() || ! choice->has_value())
        return false;

    const auto& chosen = **choice;
    requestHrtfLoad (chosen.hrtfId, chosen.imageId);
    return HRTFManager::getInstance().isCurrent (chosen.hrtfId, chosen.imageId);
}

void switchCurrentUser (juce::ValueTree state, int index)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();
    const int current = state.getProperty (StateKeys::CurrentUser, -1);

    // Without a `CurrentUser` property current is -1, so every index inside the array passes.
    if (users == nullptr || index < 0 || index == current || index >= users->size())
        return;

    // Held by value, as are the values read from it, so nothing below depends on the array pointer
    // once setProperty has notified listeners.
    const auto record = users->getReference (index);
    const int entry = record.getProperty (StateKeys::curr_hrtf, 0);
    const bool generic = record.getProperty (StateKeys::using_generic_hrtf, false);
    const auto list = record.getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs, {});

    state.setProperty (StateKeys::CurrentUser, index, nullptr);

    // A stored index outside the list gives empty ids, and the load is still requested with them.
    const auto hrtfId = getEntryText (list, entry, StateKeys::hrtf_id);
    const auto imageId = getEntryText (list, entry, StateKeys::img_id);

    state.setProperty (StateKeys::UsingGenericHRTF, generic, nullptr);
    requestHrtfLoad (hrtfId, imageId);
}

} // namespace ambiro
