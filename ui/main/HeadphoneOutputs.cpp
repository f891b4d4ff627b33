/*
 * Works on device names alone: one function filters them, and the other two compare or choose from
 * such a list without filtering it again.
 */
#include "ui/main/HeadphoneOutputs.h"

namespace ambiro
{

juce::StringArray filterHeadphoneOutputs (const juce::StringArray& deviceNames, const juce::String& virtualDeviceName)
{
    juce::StringArray outputs;

    for (const auto& name : deviceNames)
    {
        if (virtualDeviceName.isNotEmpty() && name.equalsIgnoreCase (virtualDeviceName))
            continue;

        if (name.containsIgnoreCase ("Ambiro"))
            continue;

        outputs.add (name);
    }

    return outputs;
}

bool headphoneOutputsDiffer (const juce::Array<juce::var>& stored, const juce::StringArray& outputs)
{
    if (stored.size() != outputs.size())
        return true;

    // Position is not compared: stored "A, B" against "b, a" gives false, so a mere reordering is
    // no change.
    for (const auto& entry : stored)
        if (! outputs.contains (entry.toString(), true))
            return true;

    return false;
}

juce::String chooseCurrentOutput (const juce::String& current, const juce::StringArray& outputs)
{
    // The caller's spelling is returned, which may differ in letter case from the list's entry.
    if (outputs.contains (current, true))
        return current;

    return outputs.isEmpty() ? juce::String() : outputs[0];
}

} // namespace ambiro
