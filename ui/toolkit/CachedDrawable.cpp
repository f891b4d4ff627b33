/*
 * Answers bounds, outline and colour requests from the source drawable, and paints through an
 * image rendered from it. The image's pixel size alone decides whether it is still usable, so
 * whatever alters the look must also reset cache, as replaceColour does.
 */
#include "ui/toolkit/CachedDrawable.h"

namespace ambiro
{
namespace
{
bool hasNoTransparency (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0xff)
                return false;

    return true;
}
} // namespace

CachedDrawable::CachedDrawable (std::unique_ptr<juce::Drawable> sourceToCache) : source (std::move (sourceToCache))
{
    jassert (source != nullptr);
    setBoundsToEnclose (source->getDrawableBounds());
}

std::unique_ptr<juce::Drawable> CachedDrawable::createCopy() const
{
    // The copy has its own source and starts without a picture, which its first paint makes.
    return std::make_unique<CachedDrawable> (source->createCopy());
}

juce::Rectangle<float> CachedDrawable::getDrawableBounds() const
{
    return source->getDrawableBounds();
}

juce::Path CachedDrawable::getOutlineAsPath() const
{
    return source->getOutlineAsPath();
}

bool CachedDrawable::replaceColour (juce::Colour original, juce::Colour replacement)
{
    cache = {};
    return source->replaceColour (original, replacement);
}

void CachedDrawable::paint (juce::Graphics& g)
{
    // From here on drawing uses the drawable's own coordinates, in which the bounds below are
    // given.
    transformContextToCorrectOrigin (g);

    const auto bounds = getDrawableBounds();
    // Bounds 100.3 wide at scale 2 give 200.6, rounded to a picture 201 pixels wide.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (bounds.getWidth() * scale);
    const auto height = juce::roundToInt (bounds.getHeight() * scale);

    if (width <= 0 || height <= 0)
        return;

    if (width > maximumCachedSide || height > maximumCachedSide)
    {
        source->draw (g, 1.0f);
        return;
    }

    if (cache.getWidth() != width || cache.getHeight() != height)
    {
        cache = juce::Image (juce::Image::ARGB, width, height, true);
        {
            // The inner scope ends this context before the pixels are read below.
            juce::Graphics picture (cache);
            // Scaling by the rounded size over the exact one makes the source fill the picture to
            // its edges; the drawing below applies the inverse.
            source->draw (picture, 1.0f,
                          juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                              .scaled ((float) width / bounds.getWidth(), (float) height / bounds.getHeight()));
        }

        // A picture without transparency is copied rather than blended.
        if (hasNoTransparency (cache))
            cache = cache.convertedToFormat (juce::Image::RGB);
    }

    g.drawImageTransformed (
        cache, juce::AffineTransform::scale (bounds.getWidth() / (float) width, bounds.getHeight() / (float) height)
                   .translated (bounds.getX(), bounds.getY()));
}

} // namespace ambiro
