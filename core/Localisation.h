#pragma once

#include "core/LocalisationKeys.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ambiro
{

/** The values of the state key UILanguage. Any value other than these two
    selects English.
*/
namespace UILanguages
{
inline constexpr int english = 1;
inline constexpr int japanese = 2;
inline constexpr int none = 99999999;
} // namespace UILanguages

/** The text of a localisation key in the current table.

    A key the table lacks (or holds with an empty text) comes back as itself,
    except that a result ending in "_TOOLTIP" becomes empty, so an untranslated
    tooltip shows nothing rather than its key. Every "{_}" placeholder is
    removed. Callable on any thread: the table is swapped and read under the
    framework's current-mappings lock.
*/
juce::String localise (const juce::String& key);

/** As localise, with the argument in place of the first "{_}" placeholder;
    any further placeholder (including one inside the argument) is removed.
*/
juce::String localiseWithArgument (const juce::String& key, const juce::String& argument);

/** Upper-cases ASCII letters and the 22 accented Latin letters of the
    languages we ship (á à â ä é è ê ë í î ï ó ô ö ú ù û ü ÿ ñ œ ç); every other
    character, Japanese included, is left as it is. The result never depends
    on the process locale, which GTK may change at run time.
*/
juce::String toUpperCaseWithAccents (const juce::String& text);

/** The embedded table text for a UILanguage value: Japanese for 2, an empty
    text for UILanguages::none, English for anything else.
*/
juce::String getLocalisationTableText (int uiLanguage);

/** Builds the table for a UILanguage value with case-sensitive keys, or
    nullptr for UILanguages::none.
*/
std::unique_ptr<juce::LocalisedStrings> createLocalisationTable (int uiLanguage);

/** Builds the table for a UILanguage value and makes it the current one; the
    previous table is deleted. With UILanguages::none no table is current and
    every lookup returns its key.
*/
void installLocalisationTable (int uiLanguage);

} // namespace ambiro
