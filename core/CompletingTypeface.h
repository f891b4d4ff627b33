#pragma once

#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <unordered_map>

namespace ambiro
{

/** A face that draws every character of the program's texts, whichever of
    them its own face lacks. JUCE has no glyph fallback on Linux, so a missing
    character would otherwise draw as nothing (or as a box).

    A character comes from, in this order: the primary face; the secondary
    face (when one is given, for a Latin-only display face: Japanese); for the
    full-width forms of ASCII (U+FF01 to U+FF5E), the ASCII character centred
    in a full-width cell; for the arrows U+2190 to U+2193, an arrow drawn with
    the weight of the face's hyphen; else the primary face's own "notdef".

    The embedded faces number their glyphs by character code, so a glyph number
    names its character, and through it the face that draws it. Any thread may
    draw with it: the memo of who draws what is guarded.
*/
class CompletingTypeface final : public juce::Typeface
{
public:
    explicit CompletingTypeface (juce::Typeface::Ptr primary, juce::Typeface::Ptr secondary = nullptr);

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

    /** True when some source of this face draws the character. */
    bool drawsCharacter (juce::juce_wchar c);

private:
    enum class Source
    {
        primary,
        secondary,
        made,
        missing
    };

    Source sourceFor (juce::juce_wchar c);
    Source findSource (juce::juce_wchar c);
    bool faceHas (juce::Typeface& face, const juce::String& missingOutline, juce::juce_wchar c);
    juce::Typeface& faceOf (Source source) { return source == Source::secondary ? *secondary : *primary; }
    const juce::Path& madeOutline (juce::juce_wchar c);
    juce::Path makeOutline (juce::juce_wchar c);
    float getFullWidth();

    template <typename Function>
    void forEachRun (const juce::String& text, Function&& function);

    const juce::Typeface::Ptr primary, secondary;
    juce::String primaryMissing, secondaryMissing;

    std::recursive_mutex lock;
    std::unordered_map<juce::juce_wchar, Source> sources;
    std::unordered_map<juce::juce_wchar, juce::Path> madeOutlines;
};

} // namespace ambiro
