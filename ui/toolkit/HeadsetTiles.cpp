/*
 * Builds, paints and tracks the mouse for the two kinds of tile in a headset chooser. A headset
 * tile copies its record's texts on construction, while its picture may come later, on the first
 * paint. The mouse handlers move a tile between normal, hovered and pressed, and paint picks its
 * colours from that state. They never set selected: a click is reported through onSelect or
 * onClick, and whoever holds the tile must set the state. A brand tile's logo can be replaced from
 * another thread, so it has a lock of its own. The theme functions at the end rewrite a tile's
 * colours without repainting it.
 */
#include "ui/toolkit/HeadsetTiles.h"

#include "core/DatabaseFile.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/HeadsetPictures.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro
{

namespace
{
// Gives null when the text is not well-formed XML, so callers check the result before drawing with
// it.
std::unique_ptr<juce::Drawable> drawableFromSvg (const char* svg)
{
    if (auto xml = juce::parseXML (juce::String (svg)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

// A price tag: the offer button's icon.
const char* const promoIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 208.6 208.6">
<path fill="#ffffff" d="M104.3 8 L196 8 L196 99.7 L99.7 196 L12.6 108.9 Z M150 38 A20 20 0 1 0 150.01 38 Z"/>
<path fill="#50f8f1" d="M70 118 L118 70 L128 80 L80 128 Z"/>
</svg>)";

const char* const chevronSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<polyline points="9 18 15 12 9 6" fill="none" stroke="#ffffff" stroke-width="2"/>
</svg>)";

/** Logos are SVG, or any picture format we read. */
std::unique_ptr<juce::Drawable> parseLogoBytes (const juce::MemoryBlock& bytes)
{
    // The size limit comes first, so oversized bytes are neither decoded nor turned into a string
    // for the XML parser below.
    if (bytes.isEmpty() || bytes.getSize() > HeadsetPictures::maximumPictureBytes)
        return {};

    // Pictures are tried before SVG because decode looks at the header first: SVG text matches no
    // picture format, gives an invalid image and falls through to the XML parser.
    if (const auto picture = HeadsetPictures::decode (bytes); picture.isValid())
    {
        auto image = std::make_unique<juce::DrawableImage>();
        image->setImage (picture);
        return image;
    }

    // The root tag must be svg, so other well-formed XML, such as an XHTML page delivered in place
    // of a logo, gives no logo.
    if (auto xml = juce::parseXML (bytes.toString()); xml != nullptr && xml->hasTagName ("svg"))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}
} // namespace

//==============================================================================
HeadsetComponent::HeadsetComponent (const HeadsetRecord& record)
    : HeadsetComponent (record, HeadsetPictures::decodeForTile (record.pictureData))
{
}

// Parses the SVG anew on each call. Code that builds many tiles can keep one result and pass it to
// every constructor.
std::unique_ptr<juce::Drawable> HeadsetComponent::makePromoIcon()
{
    return drawableFromSvg (promoIconSvg);
}

// promoIcon is only borrowed for the length of the constructor: the button makes its own copies in
// setImages, so the caller may free the icon afterwards.
HeadsetComponent::HeadsetComponent (const HeadsetRecord& record, juce::Image scaledPicture,
                                    const juce::Drawable* promoIcon)
    : name (databaseTextToString (record.name.value))
    , detail (databaseTextToString (record.detail.value))
    , uid (databaseTextToString (record.uid.value))
    , promoUrl (databaseTextToString (record.salesLink.value))
    , showsPromo (record.onSale.value)
    , picture (std::move (scaledPicture))
{
    // The height leaves the 90 px picture disc, which paint starts at 15, an equal margin below:
    // 120 - 15 - 90 = 15.
    setSize (420, 120);

    // The button needs the sale flag, a text for its tooltip and a link to open. If one is
    // missing, promoButton stays null and getPromoButton returns null.
    if (showsPromo && ! record.salesText.value.empty() && promoUrl.isNotEmpty())
    {
        promoButton
            = std::make_unique<juce::DrawableButton> ("promoButton", juce::DrawableButton::ImageOnButtonBackground);
        // Declared outside the if so that an icon parsed here is still alive when setImages copies
        // it.
        std::unique_ptr<juce::Drawable> parsed;
        if (promoIcon == nullptr)
            promoIcon = (parsed = makePromoIcon()).get();
        if (promoIcon != nullptr)
            promoButton->setImages (promoIcon);
        promoButton->setTooltip (databaseTextToString (record.salesText.value));
        // The click handler set next holds its own copy of the link, so later changes to promoUrl
        // do not reach it.
        promoButton->setBounds (350, 12, 24, 24);
        // openExternalUrl hands only http and https addresses to the desktop.
        promoButton->onClick = [url = promoUrl] { openExternalUrl (url); };
        addAndMakeVisible (*promoButton);
    }
}

HeadsetComponent::~HeadsetComponent() = default;

void HeadsetComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // Every tile but the last gives its bottom pixel row to a separator: at a height of 120 the
    // fill covers rows 0 to 118 and the line colour takes row 119.
    if (isLast)
    {
        g.setColour (colours.fill (state));
        g.fillRect (0, 0, w, h);
    }
    else
    {
        g.setColour (colours.fill (state));
        g.fillRect (0, 0, w, h - 1);
        g.setColour (colours.line (state));
        g.fillRect (0, h - 1, w, 1);
    }

    g.setColour (colours.line (state));
    g.drawRect (0, 0, w, h, 1);

    const auto hovered = state == TileState::hovered;
    g.setColour (colours.plate (hovered));
    g.fillEllipse (15.0f, 15.0f, 90.0f, 90.0f);

    // The fetched picture is kept, so later paints skip the source. If the source returns an
    // invalid image, the next paint asks again.
    if (! picture.isValid() && pictureSource != nullptr)
        picture = pictureSource();

    // Images are drawn at the current colour's opacity: full, whatever the plate's.
    g.setOpacity (1.0f);

    // The picture is stretched to the square around the plate, so one that is not square loses its
    // proportions.
    if (picture.isValid())
        g.drawImage (picture, { 15.0f, 15.0f, 90.0f, 90.0f }, juce::RectanglePlacement::stretchToFit);

    g.setColour (colours.name (state == TileState::selected));
    g.setFont (nameFont);
    g.drawText (name, 130, 15, w - 130, 25, juce::Justification::centredLeft, true);

    g.setColour (colours.detail (hovered));
    g.setFont (detailFont);
    // The 55 is the baseline of the first line, not its top. At a width of 420 the lines wrap at
    // 265 px and end 25 px before the right edge.
    g.drawMultiLineText (detail, 130, 55, w - 155, juce::Justification::topLeft);
}

// A selected tile keeps its look under the mouse, and a tile that is not interactive does not
// react at all.
void HeadsetComponent::mouseEnter (const juce::MouseEvent&)
{
    if (interactive && state != TileState::selected)
    {
        state = TileState::hovered;
        repaint();
    }
}

void HeadsetComponent::mouseExit (const juce::MouseEvent&)
{
    if (interactive && state != TileState::selected)
    {
        state = TileState::normal;
        repaint();
    }
}

// A double-click arrives as two presses. The first goes through mouseUp as a single click, which
// may get the tile selected; the second then finds it selected and reports doubleClick as true.
// This branch comes before the interactive test, so it also works on a selected tile that is not
// interactive.
void HeadsetComponent::mouseDown (const juce::MouseEvent& e)
{
    if (state == TileState::selected)
    {
        if (e.getNumberOfClicks() >= 2 && onSelect != nullptr)
        {
            // The callback may delete this tile, for example by rebuilding the grid, so no member
            // may be read afterwards until the safe pointer shows that the tile still exists.
            juce::Component::SafePointer<HeadsetComponent> self (this);
            onSelect (uid, true);

            if (self == nullptr)
                return;
        }

        // If the callback took the selection away, the press goes on below like one on an
        // unselected tile.
        if (state == TileState::selected)
            return;
    }

    if (! interactive)
        return;

    state = TileState::pressed;
    repaint();
}

// The state is left at pressed here; the receiver of onSelect decides what the tile becomes. A
// selected tile sends nothing on release, so a double-click is not followed by another single
// click.
void HeadsetComponent::mouseUp (const juce::MouseEvent&)
{
    if (interactive && state != TileState::selected && onSelect != nullptr)
        onSelect (uid, false);
}

//==============================================================================
BrandComponent::BrandComponent (const juce::String& brandName, const juce::String& brandUid,
                                const juce::MemoryBlock& logoBytes)
    : name (brandName), uid (brandUid), chevron (drawableFromSvg (chevronSvg))
{
    setSize (200, 40);

    // Calls parseLogo rather than setLogoData, so construction does not take the message-manager
    // lock.
    if (! logoBytes.isEmpty())
        parseLogo (logoBytes);
}

BrandComponent::~BrandComponent() = default;

// Parsing is done before logoLock is taken, so a slow decode does not hold up paint or hasLogo.
// Bytes that cannot be parsed leave the current logo in place.
void BrandComponent::parseLogo (const juce::MemoryBlock& bytes)
{
    auto parsed = parseLogoBytes (bytes);

    if (parsed == nullptr)
        return;

    const std::scoped_lock guard (logoLock);
    logo = std::move (parsed);
}

void BrandComponent::setLogoData (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return;

    // The order matters: paint already runs under the message manager when it takes logoLock, so
    // taking the two the other way round could deadlock. The message thread must not be waiting
    // for the calling thread here, or neither would go on.
    const juce::MessageManagerLock messageLock;
    parseLogo (bytes);
}

bool BrandComponent::hasLogo() const
{
    const std::scoped_lock guard (logoLock);
    return logo != nullptr;
}

void BrandComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // A state outside 0 to 3 is clamped, not rejected: 7 uses the last fill and -1 the first.
    g.setColour (fillColours[(size_t) juce::jlimit (0, 3, state)]);
    g.fillRect (0, 0, w, isLast ? h : h - 1);

    // With the default logoSize of 30 the plate spans 5 to 35, centred in the 40 px height.
    const juce::Rectangle<float> logoArea (30.0f, 5.0f, logoSize, logoSize);
    g.setColour (juce::Colour (logoPlateColour));
    g.fillEllipse (logoArea);

    {
        // The lock is held for the whole draw, because a logo swapped in meanwhile would destroy
        // the drawable in use.
        const std::scoped_lock guard (logoLock);
        if (logo != nullptr)
            logo->drawWithin (g, logoArea, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (state == TileState::selected ? nameSelectedColour : nameColour);
    g.setFont (font);
    g.drawText (name, 70, 8, 173, 25, juce::Justification::centredLeft, true);

    if (chevron != nullptr)
        chevron->drawWithin (g, { (float) w - 15.0f, 15.0f, 10.0f, 10.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void BrandComponent::mouseEnter (const juce::MouseEvent&)
{
    if (state != TileState::selected)
    {
        state = TileState::hovered;
        repaint();
    }
}

void BrandComponent::mouseExit (const juce::MouseEvent&)
{
    if (state != TileState::selected)
    {
        state = TileState::normal;
        repaint();
    }
}

void BrandComponent::mouseDown (const juce::MouseEvent&)
{
    if (state != TileState::selected)
    {
        state = TileState::pressed;
        repaint();
    }
}

// Unlike a headset tile, a selected brand reports its click too; the flag lets the receiver tell a
// repeated click from a new choice.
void BrandComponent::mouseUp (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick (name, state == TileState::selected);
}

//==============================================================================
// The tiles' built-in colours suit a white page. The skin's light theme is a
// mid grey (0x55 to 0x67) and its dark theme a near black (0x1a to 0x22):
// there the selected tile keeps a darker (light theme) or lighter (dark
// theme) fill, and every text is light enough to read on every fill.
bool applyHeadsetTileTheme (HeadsetTileColours& colours, int theme)
{
    // clang-format off
    static constexpr juce::uint32 themed[2][14] {
        // fill per state,                              line per state,
        // name selected / otherwise, detail hovered / otherwise, plate hovered / otherwise
        { 0x7f000000, 0x26ffffff, 0x26000000, 0x00ffffff, 0x7f000000, 0x00ffffff, 0x00ffffff, 0x7f000000,
          0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0x26ffffff, 0x0c000000 },
        // The dark grey 3B, the accent for the chosen name, grey A9 for descriptions.
        { 0xff3b3b3b, 0x1affffff, 0x26000000, 0x00ffffff, 0xff3b3b3b, 0x00ffffff, 0x00ffffff, 0xff3b3b3b,
          0xff50f8f1, 0xffffffff, 0xffffffff, 0xffa9a9a9, 0x26ffffff, 0x0cffffff },
    };
    // clang-format on

    if (theme != UIThemes::light && theme != UIThemes::dark)
        return false;

    // The theme value is itself the row index, which is valid only because the check above has
    // turned away everything but light and dark.
    for (size_t i = 0; i < colours.table.size(); ++i)
        colours.table[i] = juce::Colour (themed[(size_t) theme][i]);

    return true;
}

bool applyBrandTileTheme (BrandComponent& tile, int theme)
{
    using namespace QuenorPalette;

    if (theme == UIThemes::light)
    {
        tile.fillColours = { juce::Colour (0x7f000000), juce::Colour (0x26ffffff), black, transparentWhite };
        tile.nameSelectedColour = white;
    }
    else if (theme == UIThemes::dark)
    {
        tile.fillColours = { grey3B, juce::Colour (0x1affffff), black, transparentWhite };
        tile.nameSelectedColour = accent;
    }
    else
    {
        // Returns before nameColour is set, so an unknown theme leaves the tile wholly unchanged.
        return false;
    }

    tile.nameColour = white;
    return true;
}

} // namespace ambiro
