#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** The first picture of a GIF file held in memory, decoded through giflib
    (the framework's own GIF reader reads outside its tables on some valid
    files, and downloaded pictures may be anything). Pixels whose index is
    transparent or past the palette stay transparent. Returns an invalid
    image for data that is not a GIF, exceeds the decoder's limits or holds
    no picture. Any thread.
*/
juce::Image decodeFirstGifPicture (const juce::MemoryBlock& data);

} // namespace ambiro
