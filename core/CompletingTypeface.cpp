/*
 * Answers each text or glyph request by finding which source draws a character, then asking that
 * face or using an outline built here. A face counts as lacking a character when its outline
 * equals the one it gives for an unmapped code point. Strings are cut into runs of one source, and
 * the widths and offsets of the runs are joined. Sources and built outlines are remembered under
 * one recursive mutex, because building an outline goes back through the same lookups.
 */
#include "core/CompletingTypeface.h"

namespace ambiro
{
namespace
{
// Subtracting fullWidthToAscii gives the plain character: 0xff01 - 0xfee0 = 0x21, the exclamation
// mark, and 0xff5e gives 0x7e, the tilde.
constexpr juce::juce_wchar fullWidthFirst = 0xff01, fullWidthLast = 0xff5e, fullWidthToAscii = 0xfee0;
constexpr juce::juce_wchar arrowLeft = 0x2190, arrowUp = 0x2191, arrowRight = 0x2192, arrowDown = 0x2193;

/** A private-use code point that no face maps: it shows what "missing" looks like. */
constexpr juce::juce_wchar unmapped = 0x10fffd;

// The path's text form lets two outlines be compared by value. A face that draws nothing gives an
// empty path, which works as a "missing" sample too.
juce::String outlineText (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Path path;
    face.getOutlineForGlyph ((int) c, path);
    return path.toString();
}

bool isMadeHere (juce::juce_wchar c)
{
    return (c >= fullWidthFirst && c <= fullWidthLast) || (c >= arrowLeft && c <= arrowDown);
}
} // namespace

// The primary face must not be null. The base class is initialised before the members, so it reads
// name and style before the pointer is moved.
CompletingTypeface::CompletingTypeface (juce::Typeface::Ptr primaryFace, juce::Typeface::Ptr secondaryFace)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle())
    , primary (std::move (primaryFace))
    , secondary (std::move (secondaryFace))
{
    primaryMissing = outlineText (*primary, unmapped);

    if (secondary != nullptr)
        secondaryMissing = outlineText (*secondary, unmapped);
}

bool CompletingTypeface::faceHas (juce::Typeface& face, const juce::String& missingOutline, juce::juce_wchar c)
{
    return outlineText (face, c) != missingOutline;
}

CompletingTypeface::Source CompletingTypeface::findSource (juce::juce_wchar c)
{
    // Whitespace has no outline, so in a face whose missing glyph is also blank it would look
    // absent. Giving it to the primary face keeps spaces inside that face's runs.
    if (juce::CharacterFunctions::isWhitespace (c) || faceHas (*primary, primaryMissing, c))
        return Source::primary;

    if (secondary != nullptr && faceHas (*secondary, secondaryMissing, c))
        return Source::secondary;

    // Tested after both faces, so a face's own full-width form or arrow wins over a built one.
    if (isMadeHere (c))
        return Source::made;

    return Source::missing;
}

CompletingTypeface::Source CompletingTypeface::sourceFor (juce::juce_wchar c)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (const auto known = sources.find (c); known != sources.end())
        return known->second;

    const auto source = findSource (c);
    sources.emplace (c, source);
    return source;
}

bool CompletingTypeface::drawsCharacter (juce::juce_wchar c)
{
    return sourceFor (c) != Source::missing;
}

float CompletingTypeface::getFullWidth()
{
    // The advance of a kana: the cell every full-width character takes.
    const auto kana = juce::String::charToString ((juce::juce_wchar) 0x3042);
    const auto source = sourceFor (0x3042);
    // The kana is never a made character, so this cannot recurse into makeOutline. When neither
    // face has it, the cell is 1, the font height in a typeface's unit scale.
    return source == Source::primary || source == Source::secondary ? faceOf (source).getStringWidth (kana) : 1.0f;
}

juce::Path CompletingTypeface::makeOutline (juce::juce_wchar c)
{
    const auto cell = getFullWidth();
    juce::Path path;

    if (c >= fullWidthFirst && c <= fullWidthLast)
    {
        const auto ascii = c - fullWidthToAscii;
        // Uses this class's own lookup, so the ASCII character may come from either face. With a
        // cell of 1.0 and an advance of 0.5, the shift below is 0.25 on each side.
        getOutlineForGlyph ((int) ascii, path);
        const auto advance = getStringWidth (juce::String::charToString (ascii));
        path.applyTransform (juce::AffineTransform::translation ((cell - advance) * 0.5f, 0.0f));
        return path;
    }

    // Arrows: the hyphen gives the stroke weight and the height of the bar,
    // a kana the box that vertical arrows span.
    juce::Path hyphen, kana;
    getOutlineForGlyph ('-', hyphen);
    getOutlineForGlyph (0x3042, kana);
    const auto bar = hyphen.getBounds();
    const auto box = kana.getBounds();
    // The limits keep the stroke visible and moderate: a height of 0.02 becomes 0.03, as does the
    // zero height of an empty hyphen.
    const auto thickness = juce::jlimit (0.03f, 0.12f, bar.getHeight());
    // Empty bounds would put the bar at y = 0, the baseline, so the middle of the kana box is used
    // instead.
    const auto y = bar.isEmpty() ? box.getCentreY() : bar.getCentreY();
    const auto left = cell * 0.12f, right = cell * 0.88f, x = cell * 0.5f;
    const auto headWidth = thickness * 4.0f, headLength = thickness * 4.0f;

    juce::Line<float> line;
    if (c == arrowLeft)
        line = { right, y, left, y };
    else if (c == arrowRight)
        line = { left, y, right, y };
    else if (c == arrowUp)
        line = { x, box.getBottom(), x, box.getY() };
    else
        line = { x, box.getY(), x, box.getBottom() };

    path.addArrow (line, thickness, headWidth, headLength);
    return path;
}

const juce::Path& CompletingTypeface::madeOutline (juce::juce_wchar c)
{
    // Held while makeOutline runs, which locks again through sourceFor; a plain mutex would
    // deadlock. The returned reference outlives the lock because entries are never erased and an
    // unordered_map keeps its elements in place when it grows.
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (const auto known = madeOutlines.find (c); known != madeOutlines.end())
        return known->second;

    return madeOutlines.emplace (c, makeOutline (c)).first->second;
}

template <typename Function>
void CompletingTypeface::forEachRun (const juce::String& text, Function&& function)
{
    auto runStart = text.getCharPointer();
    auto p = runStart;

    if (p.isEmpty())
        return;

    auto runSource = sourceFor (*p);

    // Made characters each form a run of their own; the others run on while
    // one face draws them, which keeps that face's kerning.
    while (! p.isEmpty())
    {
        const auto source = sourceFor (*p);

        // "AB→→C", with the letters in one face and the arrows made here, gives the runs "AB",
        // "→", "→" and "C". The runStart test prevents an empty run before a leading made
        // character.
        if (p != runStart && (source != runSource || source == Source::made))
        {
            function (runSource, juce::String (runStart, p));
            runStart = p;
            runSource = source;
        }

        ++p;
    }

    // The loop hands over a run only when the next one begins, so the last is still pending here.
    function (runSource, juce::String (runStart, p));
}

float CompletingTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [&] (Source source, const juce::String& run)
                { width += source == Source::made ? getFullWidth() : faceOf (source).getStringWidth (run); });

    return width;
}

void CompletingTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                            juce::Array<float>& xOffsets)
{
    // There is one offset more than there are glyphs: this leading zero, then the end of each
    // glyph.
    xOffsets.add (0.0f);
    float x = 0.0f;

    forEachRun (text,
                [&] (Source source, const juce::String& run)
                {
                    if (source == Source::made)
                    {
                        // The character code serves as the glyph number, from which
                        // getOutlineForGlyph later finds the source again.
                        glyphs.add ((int) run[0]);
                        x += getFullWidth();
                        xOffsets.add (x);
                        return;
                    }

                    juce::Array<int> runGlyphs;
                    juce::Array<float> runOffsets;
                    faceOf (source).getGlyphPositions (run, runGlyphs, runOffsets);

                    for (int i = 0; i < runGlyphs.size(); ++i)
                    {
                        glyphs.add (runGlyphs.getUnchecked (i));
                        // Entry 0 of the run is its own start, already present as the previous
                        // end, so it is skipped. After a made cell of width 1, run offsets 0, 0.5,
                        // 1.1 are added as 1.5 and 2.1.
                        xOffsets.add (x + runOffsets[i + 1]);
                    }

                    x += runOffsets.getLast();
                });
}

bool CompletingTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto c = (juce::juce_wchar) glyphNumber;
    const auto source = sourceFor (c);

    if (source == Source::made)
    {
        path = madeOutline (c);
        return true;
    }

    // A missing character goes to the primary face as well, which then draws its own missing
    // glyph.
    return faceOf (source).getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* CompletingTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                           float fontHeight)
{
    const auto source = sourceFor ((juce::juce_wchar) glyphNumber);

    // The base class builds the table from getOutlineForGlyph, which returns the made outline;
    // neither face could supply it.
    if (source == Source::made)
        return juce::Typeface::getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    return faceOf (source).getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

} // namespace ambiro
