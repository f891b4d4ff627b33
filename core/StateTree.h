#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** Shows another screen: remembers the shown one (0 when none) in
    `PrevViewState`, then writes the view id to `ViewState`. Each write tells
    the listeners only when the value changes.
*/
void changeViewState (juce::ValueTree state, int viewId);

/** The current user's record inside `UserArray`, or null when `UserArray` is
    missing or not an array, when `CurrentUser` is outside it, or when that
    element is not an object. The record belongs to the tree's array value:
    it lives as long as that value is not replaced.
*/
juce::DynamicObject* getCurrentUserRecord (const juce::ValueTree& state);

/** A property of the current user's record; void when there is no record or
    the record lacks it.
*/
juce::var getCurrentUserProperty (const juce::ValueTree& state, const juce::Identifier& userKey);

/** Writes a setting both to the tree key (listeners are told on change) and,
    when there is a current user, to that user's record under the user key.
    The record takes the tree's resulting value; writing it notifies nobody, and
    it reaches the state file with the next save.
*/
void setTreeAndUserProperty (juce::ValueTree state, const juce::Identifier& treeKey, const juce::Identifier& userKey,
                             const juce::var& value);

} // namespace ambiro
