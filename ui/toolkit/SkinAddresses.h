#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The hosts the skin's pages link to: settings in the state tree, with these
    defaults. A setting that is not a plain host name (letters, digits, dots,
    dashes, an optional port) is ignored, so a stored value can never add a
    path, a scheme or a second address to a link. Any thread.
*/
namespace SkinAddresses
{
inline constexpr const char* defaultStoreHost = "www.ambiro.com";
inline constexpr const char* defaultWebHost = "www.ambiro.com";
} // namespace SkinAddresses

/** The web store's host (StoreHost). */
juce::String getStoreHost (const juce::ValueTree& tree);

/** The host of the maker's web pages (WebHost). */
juce::String getWebHost (const juce::ValueTree& tree);

/** The game set-up help page that the no-audio notice opens. */
juce::String getGameSetupHelpUrl (const juce::ValueTree& tree);

/** The help centre that the settings pages' help button opens. */
juce::String getHelpCentreUrl (const juce::ValueTree& tree);

/** The article on automatic channel detection (the audio page's confirmation). */
juce::String getChannelDetectionHelpUrl (const juce::ValueTree& tree);

} // namespace ambiro
