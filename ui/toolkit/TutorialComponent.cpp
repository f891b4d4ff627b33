/*
 * Turns encoded picture bytes into the clickable thumbnail of a tile and lays the tile out.
 * setTutorials hands the bytes to decodeThumbnail, which checks the byte count, then the size the
 * header announces, then the size of the decoded picture. The message-manager lock is taken only
 * after the decode, so the interface is not held up while a picture is unpacked.
 */
#include "ui/toolkit/TutorialComponent.h"

#include "platform/ExternalUrl.h"
#include "ui/toolkit/GifPicture.h"

#include <cstring>

namespace ambiro
{
namespace
{
constexpr size_t maximumThumbnailBytes = 8 * 1024 * 1024;

/** The size a PNG or GIF header announces; empty for other formats. */
juce::Rectangle<int> announcedSize (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    const auto size = data.getSize();

    // A PNG keeps its width at byte 16 and its height at byte 20, so 24 bytes must be there. The
    // clamp to 1 << 30 keeps the cast positive: 0xffffffff would otherwise become -1 and pass the
    // cap.
    if (size >= 24 && std::memcmp (bytes, "\x89PNG", 4) == 0)
        return { (int) juce::jmin<uint32_t> (juce::ByteOrder::bigEndianInt (bytes + 16), 1u << 30),
                 (int) juce::jmin<uint32_t> (juce::ByteOrder::bigEndianInt (bytes + 20), 1u << 30) };
    if (size >= 10 && std::memcmp (bytes, "GIF", 3) == 0)
        return { (int) juce::ByteOrder::littleEndianShort (bytes + 6),
                 (int) juce::ByteOrder::littleEndianShort (bytes + 8) };
    // An empty size passes exceedsCap, so other formats are judged by the check after decoding.
    return {};
}

bool exceedsCap (juce::Rectangle<int> size)
{
    return size.getWidth() > TutorialComponent::maximumThumbnailSide
           || size.getHeight() > TutorialComponent::maximumThumbnailSide;
}

/** The encoded size and, where the header tells it, the picture size are
    checked before decoding, so a picture claiming a huge size is refused
    before any pixel memory is taken.
*/
juce::Image decodeThumbnail (const juce::MemoryBlock& data)
{
    if (data.isEmpty() || data.getSize() > maximumThumbnailBytes || exceedsCap (announcedSize (data)))
        return {};

    juce::MemoryInputStream stream (data, false);
    auto* format = juce::ImageFileFormat::findImageFormatForStream (stream);
    if (format == nullptr)
        return {};

    stream.setPosition (0);
    auto image = dynamic_cast<juce::GIFImageFormat*> (format) != nullptr ? decodeFirstGifPicture (data)
                                                                         : format->decodeImage (stream);
    if (exceedsCap (image.getBounds()))
        return {};
    return image;
}
} // namespace

TutorialComponent::TutorialComponent (const juce::String& componentName) : juce::Component (componentName)
{
    titleEditor.setReadOnly (true);
    titleEditor.setMultiLine (true);
    titleEditor.setCaretVisible (false);
    titleEditor.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleEditor);
    addAndMakeVisible (thumbnailButton);
    // The address is read at the click, so url may be set or changed after construction.
    thumbnailButton.onClick = [this] { openExternalUrl (url); };
}

TutorialComponent::~TutorialComponent() = default;

void TutorialComponent::setTutorials (juce::MemoryBlock encodedThumbnail)
{
    const auto image = decodeThumbnail (encodedThumbnail);
    // Frees the encoded copy before the wait for the lock.
    encodedThumbnail.reset();

    const juce::MessageManagerLock lock;
    if (! lock.lockWasGained())
        return;

    // Refused data arrives here as a null image, which replaces the earlier picture.
    thumbnailButton.setImages (true, true, true, image, 1.0f, juce::Colour (0x00ffffff), image, 0.8f,
                               juce::Colour (0x33555555), image, 0.8f, juce::Colour (0x331c1c1c), 0.0f);
}

void TutorialComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // A height of 120 gives a title of 20 and a thumbnail of 100. A change of showTitle takes
    // effect at the next resized().
    const auto titleHeight = showTitle ? juce::jmin (height, height / 6) : 0;

    if (showTitle)
        titleEditor.setBounds (0, 0, width, titleHeight);
    thumbnailButton.setBounds (0, titleHeight, width, height - titleHeight);
}

TutorialSection::TutorialSection (const juce::String& componentName) : juce::Component (componentName)
{
    viewport.setInterceptsMouseClicks (false, true);
}

void TutorialSection::setText (const juce::String& newText)
{
    text = newText;
}

} // namespace ambiro
