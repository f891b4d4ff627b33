#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <tuple>
#include <vector>

namespace ambiro
{

/** The listener's surroundings seen from above: concentric rings around a
    centre and one dot per speaker of the channel layout (2.0, 5.1 or 7.1) at
    that speaker's direction, each dot growing and brightening with its
    channel's level. A plain drawing component: the owner sets the public
    members, the layout and the levels, and the wheel repaints itself
    asynchronously when fed (it has no timer).

    Message thread only; repaint requests are posted to it even when the
    caller already runs there.
*/
class DirectionWheel : public juce::Component
{
public:
    explicit DirectionWheel (const juce::String& componentName = {});
    ~DirectionWheel() override;

    /** Sets the layout's levels and active speakers (2, 6, or 8 for any other
        value), clears the levels again when asked, recomputes the positions
        and posts a repaint. Owners call it when the surround type changes.
    */
    void setChannelLayout (int channels, bool clear);

    /** All eight levels 0; posts a repaint. */
    void clearLevels();

    /** Copies eight live levels (left, right, centre, LFE, then the two
        surround pairs as the engine delivers them) in the wheel's arrangement
        for the layout: in 7.1 the second pair is drawn at the sides and the
        first at the rear; in 5.1 each surround dot shows the sum of both
        pairs' sides. Ignored while hidden or without levels; a disabled wheel
        with clearWhenDisabled is cleared instead.
    */
    void setChannelLevels (const float* levels, int channels);

    /** The eight level slots as the dots read them. */
    const std::array<float, 8>& getLevels() const noexcept { return levels; }

    /** Whether each of the seven speaker positions belongs to the layout. */
    const std::array<bool, 7>& getActiveSpeakers() const noexcept { return active; }

    /** Speaker positions relative to the centre, y pointing up. */
    const std::vector<juce::Point<float>>& getSpeakerPositions() const noexcept { return positions; }

    /** How one speaker dot is drawn, worked out from the members and levels. */
    struct SpeakerDrawing
    {
        bool drawn = false;        ///< false: nothing at all is drawn for it
        bool lit = false;          ///< true: filled in the active colour (with halo rings in style 0)
        float sizeFactor = 0;      ///< level-driven size factor, 0.7 for a silent speaker by default
        float diameter = 0;        ///< sizeFactor x speakerDiameter
        juce::Colour fill;         ///< dot fill
        juce::Point<float> centre; ///< in component coordinates
    };

    /** The drawing decision for speaker position i (which must exist). */
    SpeakerDrawing describeSpeaker (size_t position) const;

    /** The largest centred square, where everything is drawn. */
    juce::Rectangle<float> getDrawingSquare() const;

    /** The colour of halo ring j (1-based) of N around a dot of size factor g. */
    static juce::Colour haloRingColour (juce::Colour base, int j, int count, float sizeFactor);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    virtual void drawCentre (juce::Graphics&);
    virtual void drawRings (juce::Graphics&);
    virtual void drawSpeakers (juce::Graphics&);
    virtual void layoutSpeakers (int requestedRing);

    float centreDiameter = 50.0f;
    float speakerDiameter = 20.0f;
    bool clearWhenDisabled = true;
    bool centreGlow = true;
    /** Dots are drawn only while the speakers' mean level lies in (0, 1];
        silent or inactive speakers are then not drawn at all. */
    bool sumRangeMode = false;
    int highlightBase = 1;
    float lineThickness = 2.0f;
    float frontRadius = 0.0f;
    float surroundRadius = 0.0f;
    float levelGain = 5.0f;
    float levelBase = 0.7f;
    float levelThreshold = 0.0f;
    bool rawLevels = false;
    float ringSpacing = 0.0f;
    int ringCount = 7;
    int highlightedRing = 2;
    int layoutChannels = -1;
    int glowRingCount = 0;
    int surroundRing = 3;
    int style = 0;
    juce::Colour activeColour { 0xffffffff };
    juce::Colour highlightColour { 0xffffff00 };
    juce::Colour ringColour { 0xffffa500 };
    juce::Colour haloColour { 0xffffff00 };
    juce::Colour centreColour { 0x00ffffff };
    juce::Colour inactiveColour { 0xff808080 };

private:
    struct RingPictureKey
    {
        int width = 0, height = 0;
        float scale = 0, spacing = 0, centre = 0, thickness = 0;
        int count = 0, highlighted = 0, style = 0;
        juce::uint32 ring = 0, highlight = 0;

        bool operator== (const RingPictureKey& o) const
        {
            return std::tie (width, height, scale, spacing, centre, thickness, count, highlighted, style, ring,
                             highlight)
                   == std::tie (o.width, o.height, o.scale, o.spacing, o.centre, o.thickness, o.count, o.highlighted,
                                o.style, o.ring, o.highlight);
        }
    };

    void strokeRings (float pixelScale);
    void paintSpeaker (juce::Graphics&, const SpeakerDrawing&, juce::Rectangle<float> dot) const;
    /** The stored picture of the speaker's dot, made when the same look comes
        twice in a row; null while it is new (the caller draws it directly).
    */
    const juce::Image* findSpeakerSprite (size_t position, const SpeakerDrawing&, juce::Rectangle<float> dot,
                                          juce::Rectangle<int> area);

    /** What a speaker's picture depends on: the dot's place within its
        pixels, its size and level, and the colours it is drawn in.
    */
    struct SpriteKey
    {
        float x = 0, y = 0, diameter = 0, sizeFactor = 0;
        int width = 0, height = 0;
        bool lit = false;
        int style = 0, glowRings = 0;
        juce::uint32 fill = 0, line = 0;

        bool operator== (const SpriteKey& o) const
        {
            return std::tie (x, y, diameter, sizeFactor, width, height, lit, style, glowRings, fill, line)
                   == std::tie (o.x, o.y, o.diameter, o.sizeFactor, o.width, o.height, o.lit, o.style, o.glowRings,
                                o.fill, o.line);
        }
    };

    struct SpeakerSprite
    {
        SpriteKey key;
        juce::Image image;
        juce::uint64 lastUse = 0;
    };

    std::vector<SpeakerSprite> speakerSprites;
    std::array<SpriteKey, 7> lastSpeakerKeys {};
    juce::uint64 spriteClock = 0;
    float levelOf (size_t position) const;
    bool summedLevelInRange() const;
    void postRepaint();

    std::array<float, 8> levels {};
    std::array<bool, 7> active {};
    std::vector<juce::Point<float>> positions;
    bool repaintPosted = false;
    /** The rings' outlines, stroked once per size, layout and pixel scale, with
        the colour each is filled in (a highlighted ring twice).
    */
    std::vector<std::pair<juce::Path, juce::Colour>> ringStrokes;
    RingPictureKey ringPictureKey;
    bool ringStrokesValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectionWheel)
};

} // namespace ambiro
