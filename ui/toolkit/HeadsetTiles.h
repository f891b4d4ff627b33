#pragma once

#include "core/HeadsetDatabase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <mutex>

namespace ambiro
{

/** A tile's look as the mouse and the selection leave it. */
namespace TileState
{
inline constexpr int selected = 0;
inline constexpr int hovered = 1;
inline constexpr int pressed = 2;
inline constexpr int normal = 3;
} // namespace TileState

/** The 14 colours of a headset tile, in table order: fill per state (0..3),
    line per state (0..3), name text selected / otherwise, detail text hovered
    / otherwise, picture plate hovered / otherwise.
*/
struct HeadsetTileColours
{
    std::array<juce::Colour, 14> table {
        juce::Colour (0x7f000000), juce::Colour (0x26ffffff), juce::Colour (0x26000000), juce::Colour (0x00ffffff),
        juce::Colour (0x7f000000), juce::Colour (0x00ffffff), juce::Colour (0x00ffffff), juce::Colour (0x7f000000),
        juce::Colour (0xff000000), juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xff000000),
        juce::Colour (0x26ffffff), juce::Colour (0x0c000000)
    };

    juce::Colour fill (int state) const { return table[(size_t) juce::jlimit (0, 3, state)]; }
    juce::Colour line (int state) const { return table[4 + (size_t) juce::jlimit (0, 3, state)]; }
    juce::Colour name (bool selected) const { return table[selected ? 8 : 9]; }
    juce::Colour detail (bool hovered) const { return table[hovered ? 10 : 11]; }
    juce::Colour plate (bool hovered) const { return table[hovered ? 12 : 13]; }
};

/** Sets the tile colours of the skin's light (0) or dark (1) theme, each
    chosen so that every text stands out from the fill of every tile state
    over that theme's background; any other theme value changes nothing and
    returns false. Any thread (plain data).
*/
bool applyHeadsetTileTheme (HeadsetTileColours& colours, int theme);

/** One headset of the chooser's grid: picture, name, description and, for a
    headset on offer, a button that opens the offer in the browser. It ignores
    the mouse (but for a double-click on the selected tile) until its
    picture and both EQ responses are present; the grid sets `interactive`.
    Message thread only.
*/
class HeadsetComponent : public juce::Component
{
public:
    /** Copies the record's texts and builds the offer button; the picture is
        decoded, size-capped and scaled to 85 %.
    */
    explicit HeadsetComponent (const HeadsetRecord& record);

    /** The same with a picture already scaled (or none yet) and, optionally,
        the offer icon already parsed (the grid builds hundreds of tiles while
        the user types).
    */
    HeadsetComponent (const HeadsetRecord& record, juce::Image scaledPicture,
                      const juce::Drawable* promoIcon = nullptr);

    /** The offer button's icon. */
    static std::unique_ptr<juce::Drawable> makePromoIcon();

    ~HeadsetComponent() override;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The offer button, when the record has an offer to show. */
    juce::DrawableButton* getPromoButton() const noexcept { return promoButton.get(); }

    juce::String name, detail, uid, promoUrl;
    bool showsPromo = false;
    juce::Image picture;
    /** Supplies the scaled picture when the tile is first painted without
        one (the grid's cache), so that only tiles that are seen cost a decode.
    */
    std::function<juce::Image()> pictureSource;
    std::function<void (const juce::String& uid, bool doubleClick)> onSelect;
    int state = TileState::normal;
    bool interactive = false;
    bool isLast = false;
    juce::Font nameFont, detailFont;
    HeadsetTileColours colours;

private:
    std::unique_ptr<juce::DrawableButton> promoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadsetComponent)
};

/** One brand of the chooser's brand column: logo on a grey plate, name and a
    chevron. Message thread, except setLogoData.
*/
class BrandComponent : public juce::Component
{
public:
    BrandComponent (const juce::String& name, const juce::String& uid, const juce::MemoryBlock& logoBytes);
    ~BrandComponent() override;

    /** Replaces the logo with the one parsed from the bytes (nothing for
        empty or unreadable bytes). Any thread: takes the message-manager lock,
        then the tile's own lock.
    */
    void setLogoData (const juce::MemoryBlock& bytes);

    bool hasLogo() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::String name, uid;
    float logoSize = 30.0f;
    std::function<void (const juce::String& name, bool wasSelected)> onClick;
    int state = TileState::normal;
    bool isLast = false;
    juce::Font font;
    std::array<juce::Colour, 4> fillColours { juce::Colour (0x7f000000), juce::Colour (0xffffffff),
                                              juce::Colour (0xff000000), juce::Colour (0x00ffffff) };
    juce::Colour nameSelectedColour { 0xff000000 };
    juce::Colour nameColour { 0xffffffff };
    static constexpr juce::uint32 logoPlateColour = 0x99d3d3d3;

private:
    void parseLogo (const juce::MemoryBlock& bytes);

    mutable std::mutex logoLock;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> chevron;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandComponent)
};

/** The brand tile's fills and name colours in the light (0) or dark (1)
    theme, as applyHeadsetTileTheme; the tile is not repainted. Message thread,
    or under the message-manager lock.
*/
bool applyBrandTileTheme (BrandComponent& tile, int theme);

} // namespace ambiro
