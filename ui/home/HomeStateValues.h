#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro::homestate
{

/** A key of the state tree as a flag; false while it is missing. Any thread
    that may read the tree.
*/
inline bool boolOf (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return static_cast<bool> (tree.getProperty (key, false));
}

/** A key of the state tree as a whole number; 0 while it is missing. */
inline int intOf (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return static_cast<int> (tree.getProperty (key, 0));
}

} // namespace ambiro::homestate
