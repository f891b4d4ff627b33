#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <vector>

namespace ambiro
{

/** What a saved key may hold when it is read back from the state file.

    A value outside its range is not used: the key takes its start value, as
    if the file had not held it. Numbers keep the type they were saved with
    (an int, an int64 or a double), as long as the value fits.
*/
class SavedValueRange
{
public:
    /** A bool, or the integer 0 or 1 (some switches store their state as 1 or 0). */
    static SavedValueRange flag();

    /** A whole number (int, int64 or a whole double) from minimum to maximum. */
    static SavedValueRange integer (juce::int64 minimum, juce::int64 maximum);

    /** A finite number from minimum to maximum. Values written through single
        precision (the settings sliders) may lie a rounding step outside.
    */
    static SavedValueRange number (double minimum, double maximum);

    /** One of the listed numbers. */
    static SavedValueRange oneOf (std::initializer_list<double> values);

    /** A text of at most maxLength characters; never empty unless allowEmpty. */
    static SavedValueRange text (int maxLength, bool allowEmpty = true);

    /** The address of a web service: https, or plain http on this machine. */
    static SavedValueRange serviceAddress();

    /** True when the value is of this range's kind and lies within it. */
    bool accepts (const juce::var& value) const;

private:
    enum class Kind
    {
        flag,
        integer,
        number,
        oneOf,
        text,
        serviceAddress
    };

    explicit SavedValueRange (Kind k, double lowest = 0.0, double highest = 0.0)
        : kind (k), minimum (lowest), maximum (highest)
    {
    }

    Kind kind;
    double minimum = 0.0;
    double maximum = 0.0;
    std::vector<double> values;
    int maxLength = 0;
    bool allowEmpty = true;
};

/** One key that start-up reads back from the state file, and what it may hold. */
struct SavedKeyRange
{
    const juce::Identifier& key;
    SavedValueRange range;
};

/** Every key that start-up reads back from the state file, with its range.
    A key that start-up learns to read belongs here too. The user list is
    checked where its JSON text is read (loadStateFile).
*/
const std::vector<SavedKeyRange>& getSavedKeyRanges();

/** The range of a key; nullptr for a key that start-up does not read back. */
const SavedValueRange* findSavedValueRange (const juce::Identifier& key);

/** True when the key has no range or the value lies within it. */
bool isWithinSavedRange (const juce::Identifier& key, const juce::var& value);

/** A short, printable account of a value for the log: long texts are cut. */
juce::String describeSavedValue (const juce::var& value);

/** Removes from a tree read from the state file every value outside its key's
    range, and returns one line per removed key ("BufferSize = 2147483647").
*/
juce::StringArray removeValuesOutOfRange (juce::ValueTree& loaded);

} // namespace ambiro
