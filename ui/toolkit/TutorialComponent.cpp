#include "ui/toolkit/TutorialComponent.h"

#include "platform/ExternalUrl.h"
#include "ui/toolkit/GifDecoder.h"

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

    if (size >= 24 && std::memcmp (bytes, "\x89PNG", 4) == 0)
        return { (int) juce::jmin<uint32_t> (juce::ByteOrder::bigEndianInt (bytes + 16), 1u << 30),
                 (int) juce::jmin<uint32_t> (juce::ByteOrder::bigEndianInt (bytes + 20), 1u << 30) };
    if (size >= 10 && std::memcmp (bytes, "GIF", 3) == 0)
        return { (int) juce::ByteOrder::littleEndianShort (bytes + 6),
                 (int) juce::ByteOrder::littleEndianShort (bytes + 8) };
    return {};
}

bool exceedsCap (juce::Rectangle<int> size)
{
    return size.getWidth() > TutorialComponent::maximumThumbnailSide
           || size.getHeight() > TutorialComponent::maximumThumbnailSide;
}

/** The first picture of a GIF, through the giflib decoder (the framework's
    own GIF reader reads outside its tables on some valid files). */
juce::Image decodeFirstGifFrame (const juce::MemoryBlock& data)
{
    juce::Image image;
    loadGifFrames (
        data.getData(), (int) data.getSize(),
        [] (const GifFrameInfo& info, void* context)
        {
            auto& picture = *static_cast<juce::Image*> (context);
            if (info.frameIndex != 0 || info.screenWidth <= 0 || info.screenHeight <= 0)
                return;

            picture = juce::Image (juce::Image::ARGB, info.screenWidth, info.screenHeight, true);
            const auto area = juce::Rectangle<int> (info.frameX, info.frameY, info.frameWidth, info.frameHeight)
                                  .getIntersection (picture.getBounds());
            const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);
            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const int index = info.pixels[(size_t) (y - info.frameY) * (size_t) info.frameWidth
                                                  + (size_t) (x - info.frameX)];
                    // Indices past the palette stay transparent, like the transparent index.
                    if (index == info.transparentIndex || index >= info.paletteSize)
                        continue;
                    const auto* rgb = info.palette + index * 3;
                    bitmap.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
                }
            }
        },
        &image);
    return image;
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
    auto image = dynamic_cast<juce::GIFImageFormat*> (format) != nullptr ? decodeFirstGifFrame (data)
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
    thumbnailButton.onClick = [this] { openExternalUrl (url); };
}

TutorialComponent::~TutorialComponent() = default;

void TutorialComponent::setTutorials (juce::MemoryBlock encodedThumbnail)
{
    const auto image = decodeThumbnail (encodedThumbnail);
    encodedThumbnail.reset();

    const juce::MessageManagerLock lock;
    if (! lock.lockWasGained())
        return;

    thumbnailButton.setImages (true, true, true, image, 1.0f, juce::Colour (0x00ffffff), image, 0.8f,
                               juce::Colour (0x33555555), image, 0.8f, juce::Colour (0x331c1c1c), 0.0f);
}

void TutorialComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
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
