#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/*  The list of headphone outputs that the main window keeps in
    `OutputDevices`, and the choice of `CurrentOutput` when it changes. Plain
    functions of their arguments: any thread.
*/

/** The headphone outputs among the device type's output names, in its order:
    every name except the virtual device's and any that contains "Ambiro"
    (both ignoring letter case), so that the program never plays into a
    device of its own.
*/
juce::StringArray filterHeadphoneOutputs (const juce::StringArray& deviceNames, const juce::String& virtualDeviceName);

/** True when the stored list must be replaced: it has another length, or
    one of its entries is not in the new list (ignoring letter case).
*/
bool headphoneOutputsDiffer (const juce::Array<juce::var>& stored, const juce::StringArray& outputs);

/** The output to use: the current one while it is in the list (ignoring
    letter case), else the first of the list, else an empty text.
*/
juce::String chooseCurrentOutput (const juce::String& current, const juce::StringArray& outputs);

} // namespace ambiro
