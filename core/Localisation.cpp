/*
 * Looks up interface texts in the current translation table, handles their placeholders, and
 * builds and installs that table from embedded text. Until a table is installed, lookups fall back
 * to the key itself. Upper-casing stands apart from the table and uses its own list of letter
 * pairs.
 */
#include "core/Localisation.h"

#include <BinaryData.h>

namespace ambiro
{
namespace
{
const juce::String placeholder ("{_}");
const juce::String tooltipSuffix ("_TOOLTIP");

juce::String translateKey (const juce::String& key)
{
    // The test is on the result, not the key: an untranslated "SAVE_TOOLTIP" comes back unchanged
    // and is emptied, while its translation passes through.
    auto text = juce::translate (key);
    return text.endsWith (tooltipSuffix) ? juce::String() : text;
}
} // namespace

juce::String localise (const juce::String& key)
{
    return translateKey (key).replace (placeholder, {});
}

juce::String localiseWithArgument (const juce::String& key, const juce::String& argument)
{
    // The argument has to go in before the clean-up: "{_} of {_}" with "3" becomes "3 of {_}" and
    // then "3 of ".
    return translateKey (key).replaceFirstOccurrenceOf (placeholder, argument).replace (placeholder, {});
}

juce::String toUpperCaseWithAccents (const juce::String& text)
{
    // Lower-case letter first, its capital second.
    static constexpr juce::juce_wchar accentedPairs[][2] = {
        { 0x00e1, 0x00c1 }, { 0x00e0, 0x00c0 }, { 0x00e2, 0x00c2 }, { 0x00e4, 0x00c4 }, { 0x00e9, 0x00c9 },
        { 0x00e8, 0x00c8 }, { 0x00ea, 0x00ca }, { 0x00eb, 0x00cb }, { 0x00ed, 0x00cd }, { 0x00ee, 0x00ce },
        { 0x00ef, 0x00cf }, { 0x00f3, 0x00d3 }, { 0x00f4, 0x00d4 }, { 0x00f6, 0x00d6 }, { 0x00fa, 0x00da },
        { 0x00f9, 0x00d9 }, { 0x00fb, 0x00db }, { 0x00fc, 0x00dc }, { 0x00ff, 0x0178 }, { 0x00f1, 0x00d1 },
        { 0x0153, 0x0152 }, { 0x00e7, 0x00c7 },
    };

    juce::String result;
    // Both letters of each pair take two bytes in UTF-8, so the result needs exactly as many bytes
    // as the input.
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (c >= 'a' && c <= 'z')
        {
            c = (juce::juce_wchar) (c - 'a' + 'A');
        }
        else
        {
            // A character found in no pair leaves the loop unchanged and is appended as it is.
            for (const auto& pair : accentedPairs)
            {
                if (c == pair[0])
                {
                    c = pair[1];
                    break;
                }
            }
        }

        result += juce::String::charToString (c);
    }

    return result;
}

juce::String getLocalisationTableText (int uiLanguage)
{
    if (uiLanguage == UILanguages::none)
        return {};

    if (uiLanguage == UILanguages::japanese)
        return juce::String::fromUTF8 (BinaryData::localisation_japanese_txt,
                                       BinaryData::localisation_japanese_txtSize);

    return juce::String::fromUTF8 (BinaryData::localisation_english_txt, BinaryData::localisation_english_txtSize);
}

std::unique_ptr<juce::LocalisedStrings> createLocalisationTable (int uiLanguage)
{
    // Tested here as well, because an empty text would still build a table object instead of none.
    if (uiLanguage == UILanguages::none)
        return nullptr;

    return std::make_unique<juce::LocalisedStrings> (getLocalisationTableText (uiLanguage), false);
}

void installLocalisationTable (int uiLanguage)
{
    // The framework takes ownership and deletes the previous table under its lock.
    juce::LocalisedStrings::setCurrentMappings (createLocalisationTable (uiLanguage).release());
}

} // namespace ambiro
