#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace ambiro
{

/** Headset and brand pictures arrive as downloaded bytes. They are decoded
    only when their header names a format we read (PNG, JPEG or GIF) with a
    size within maximumPictureSide on each side, so a hostile file cannot ask
    for gigabytes of pixels; anything else gives an empty image.
*/
namespace HeadsetPictures
{
inline constexpr int maximumPictureSide = 2048;
inline constexpr size_t maximumPictureBytes = 8 * 1024 * 1024;

/** Width and height from a PNG, GIF or JPEG header, or an empty rectangle. Any thread. */
juce::Rectangle<int> readDimensions (const juce::MemoryBlock& bytes);

/** The picture decoded (size-capped as above), or an invalid image. Any thread. */
juce::Image decode (const juce::MemoryBlock& bytes);

/** The picture decoded and scaled to 85 % of its size (each side rounded)
    with the high-quality resampler, or an invalid image. Any thread.
*/
juce::Image decodeForTile (const juce::MemoryBlock& bytes);
} // namespace HeadsetPictures

/** Tile pictures scaled once per headset: the grid rebuilds its tiles on
    every search keystroke, and decoding and resampling hundreds of pictures
    each time would make typing stall. Entries are keyed by uid; whoever
    stores new bytes for a uid calls forget for it. Message thread only (the
    grid guards it with its tile mutex).
*/
class HeadsetPictureCache
{
public:
    /** The scaled picture for the uid's bytes (decoded on first use). */
    juce::Image get (const juce::String& uid, const juce::MemoryBlock& bytes);

    /** New bytes have arrived for the uid: its next get decodes them. */
    void forget (const juce::String& uid) { entries.erase (uid); }

    void clear() { entries.clear(); }
    size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        size_t byteCount = 0;
        juce::Image picture;
    };

    std::map<juce::String, Entry> entries;
};

} // namespace ambiro
