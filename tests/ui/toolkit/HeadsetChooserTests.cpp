// The headset chooser: its search, brand column, headset grid and window,
// fed from a generated database.

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/HeadsetFixture.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/home/HeadsetInstaller.h"
#include "ui/toolkit/HeadphoneSelectionModal.h"
#include "ui/toolkit/HeadsetLists.h"
#include "ui/toolkit/HeadsetPictures.h"

#include <BinaryData.h>

namespace ambiro
{
using namespace test;

namespace
{
// Fills the searchable fields and the uid and leaves the rest at its defaults. Picture data, sale
// flag and links are set by the tests that need them.
HeadsetRecord makeRecord (const char* name, const char* brand, const char* type, std::vector<std::string> tags,
                          const char* uid)
{
    HeadsetRecord record;
    record.name.value = name;
    record.brand.value = brand;
    record.type.value = type;
    record.metadata.value = std::move (tags);
    record.uid.value = uid;
    return record;
}

/** Sends a press and release with the click count to the component. */
void click (juce::Component& component, int clicks = 1)
{
    // The handlers are called directly, so the component needs no window and no real mouse. The
    // release carries no button modifier, as the button is already up by then.
    const juce::Point<float> at (5.0f, 5.0f);
    component.mouseDown (test::mouseEventOn (component, at, juce::ModifierKeys::leftButtonModifier, clicks));
    component.mouseUp (test::mouseEventOn (component, at, {}, clicks));
}

// Keeps the calls in order, so a test can check both how often the grid reported and whether the
// last report came from a double-click.
struct SelectionLog : HeadphoneSelectorComponent::HeadphoneSelectorListener
{
    void headphoneSelected (const juce::String& uid, bool doubleClick) override
    {
        calls.push_back ({ uid, doubleClick });
    }
    std::vector<std::pair<juce::String, bool>> calls;
};

// The flag is the tile's state before the click: true means that the brand was already selected.
struct BrandLog : BrandSelectorComponent::BrandListener
{
    void brandSelected (const juce::String& name, bool wasSelected) override
    {
        calls.push_back ({ name, wasSelected });
    }
    std::vector<std::pair<juce::String, bool>> calls;
};

// Writes all three callbacks into one list, so the order between different kinds of event can be
// checked as well.
struct MenuLog : HeadphoneSelectionModal::HeadphoneMenuListener
{
    void headphoneMenuClosed() override { events.add ("closed"); }
    void headphoneChosen (const juce::String& uid) override { events.add ("chosen " + uid); }
    void headsetListChanged() override { events.add ("list changed"); }
    juce::StringArray events;
};

// Lists the uids in tile order, so comparing two results checks the order of the grid as well as
// its contents.
juce::StringArray uidsOf (const HeadphoneSelectorComponent& grid)
{
    juce::StringArray uids;
    for (const auto& tile : grid.getTiles())
        uids.add (tile->uid);
    return uids;
}

/** The WCAG contrast ratio of two opaque colours (1 to 21). */
double contrast (juce::Colour a, juce::Colour b)
{
    // Alpha is ignored here, so a translucent colour must be laid over its background before it is
    // passed in. Example: 0x55 is 85, and 85 / 255 = 0.333 gives about 0.091 after linearising. A
    // grey keeps that value because the three weights add up to 1. White on that grey is then 1.05
    // / 0.141, about 7.5.
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    // The lighter colour always goes on top of the fraction, so the order of the arguments does
    // not matter. The 0.05 also keeps the division defined when the darker colour is black.
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Every test leaves no resource manager and no look behind. */
struct ChooserTest : LooksTest
{
    // Callbacks still queued run first, while the resource manager and the database exist. The
    // database is process-wide, so it is emptied here to keep one test's headsets out of the next.
    // The base class goes last because it clears up what the test was built on.
    void TearDown() override
    {
        pumpMessages (5);
        ResourceManager::destroyInstance();
        getHeadsetDatabase() = {};
        LooksTest::TearDown();
    }
};
} // namespace

TEST (HeadsetSearch, MatchesNameBrandTypeAndTagsIgnoringCase)
{
    // The field values differ enough for a row to aim at one field: "q7" occurs in the name alone,
    // "labs" in the brand, "over" in the type and "wire" in a tag.
    const auto record = makeRecord ("Orrin Q7 Pro", "Orrin Labs", "Over-ear", { "wireless", "Gaming" }, "u1");
    struct Case
    {
        const char *search, *brandFilter;
        bool found;
    };
    const std::vector<Case> cases {
        { "", "", true },                       // an empty text is in every field
        { "q7", "", true },                     // name, other case
        { "ORRIN", "", true },                  // upper case finds lower and mixed case
        { "labs", "", true },                   // brand
        { "over-EAR", "", true },               // type
        { "gaming", "", true },                 // a tag
        { "wire", "", true },                   // part of a tag
        { "Orrin Q7 Pro and more", "", false }, // longer than every field
        { "studio", "", false },
        { "q7", "orrin", true }, // brand filter, ignoring case
        { "q7", "Calder", false },
        { "", "labs", true },
        { "wireless gaming", "", false }, // one field must hold the whole text
    };

    // The message repeats both texts, since a failure would otherwise not tell which row of the
    // table it came from.
    for (const auto& c : cases)
        EXPECT_EQ (HeadphoneSelectorComponent::matchesSearch (record, c.search, c.brandFilter), c.found)
            << "\"" << c.search << "\" in brand \"" << c.brandFilter << "\"";
}

TEST (HeadsetSearch, SearchModeWalksEveryBrandAndBrandModeOnlyOne)
{
    const auto database = makeFixtureDatabase (300, false);
    std::vector<BrandRecord> brands;
    HeadsetsByBrand byBrand;
    HeadphoneSelectionModal::groupByBrand (database, brands, byBrand);

    // A grid built with a brand name starts in brand mode, without a call to rebuildTiles. The
    // expected count comes from the grouping itself, and each row is 120 pixels high, so ten
    // headsets would give 1200.
    HeadphoneSelectorComponent grid ("Orrin", byBrand);
    EXPECT_EQ (grid.getTiles().size(), byBrand["Orrin"].size());
    EXPECT_EQ (grid.contentHeight, 120 * (int) byBrand["Orrin"].size());

    // The flag decides what the first argument means: search text when true, a brand name when
    // false.
    grid.rebuildTiles ("", true);
    EXPECT_EQ (grid.getTiles().size(), 300u) << "an empty search lists every headset";
    EXPECT_TRUE (grid.getTiles().back()->isLast);
    EXPECT_FALSE (grid.getTiles().front()->isLast);

    grid.rebuildTiles ("IN-EAR", true);
    EXPECT_EQ (grid.getTiles().size(), 75u);

    // The third argument narrows a search to brands that contain it. It may be a part of the name
    // in another case, so "orr" still keeps Orrin.
    grid.rebuildTiles ("in-ear", true, "orr");
    for (const auto& tile : grid.getTiles())
        EXPECT_TRUE (tile->name.startsWith ("Orrin")) << tile->name;

    // A brand missing from the map gives an empty grid of height 0, not an error and not the
    // previous tiles.
    grid.rebuildTiles ("No Such Brand", false);
    EXPECT_TRUE (grid.getTiles().empty());
    EXPECT_EQ (grid.getHeight(), 0);
}

TEST (BrandColumn, HiddenBrandsSelectionAndLastTile)
{
    auto brand = [] (const char* name, const char* uid)
    {
        BrandRecord record;
        record.name.value = name;
        record.uid.value = uid;
        return record;
    };

    {
        // Both uids are ones the column hides. With no row left to show, nothing is selected and
        // the content has no height.
        BrandSelectorComponent column ({ brand ("Hidden", "2c53a780-6eec-4202-abe0-4bdc6b562346"),
                                         brand ("Zero", "00000000-0000-0000-0000-000000000000") });
        EXPECT_TRUE (column.getTiles().empty());
        EXPECT_EQ (column.contentHeight, 0);
        EXPECT_TRUE (column.selectedBrand.isEmpty());
    }

    // The first brand is selected and told; a hidden last row still leaves the shown last tile marked.
    BrandLog log;
    // The column starts empty so that the listener is in place before the first brands arrive; a
    // selection made in the constructor could not be logged. The log is declared earlier and so
    // outlives the column that points to it.
    BrandSelectorComponent column ({});
    column.addListener (&log);
    column.setBrands (
        { brand ("Arden", "a"), brand ("Borealis", "b"), brand ("Zero", "00000000-0000-0000-0000-000000000000") });
    ASSERT_EQ (column.getTiles().size(), 2u);
    // Two shown rows of 40 pixels each; the hidden third brand takes up no space.
    EXPECT_EQ (column.contentHeight, 80);
    EXPECT_EQ (column.selectedBrand, "Arden");
    EXPECT_EQ (log.calls, (std::vector<std::pair<juce::String, bool>> { { "Arden", false } }));
    EXPECT_TRUE (column.getTiles()[1]->isLast);
    EXPECT_FALSE (column.getTiles()[0]->isLast);

    // A selection survives a rebuild without any callback.
    column.setSelectedBrand ("Borealis", false);
    column.setBrands ({ brand ("Arden", "a"), brand ("Borealis", "b") });
    EXPECT_EQ (column.getTiles()[1]->state, TileState::selected);
    EXPECT_EQ (column.getTiles()[0]->state, TileState::normal);
    EXPECT_EQ (log.calls.size(), 1u);

    // A click tells the listener whether the tile was selected.
    click (*column.getTiles()[1]);
    click (*column.getTiles()[0]);
    EXPECT_EQ (log.calls[1], (std::pair<juce::String, bool> { "Borealis", true }));
    EXPECT_EQ (log.calls[2], (std::pair<juce::String, bool> { "Arden", false }));
    pumpMessages (5);
}

TEST (HeadsetGrid, TilesBecomeSelectableWhenTheirAssetsArrive)
{
    HeadsetsByBrand byBrand;
    byBrand["Arden"] = { makeRecord ("Arden One", "Arden", "Over-ear", {}, "one"),
                         makeRecord ("Arden Two", "Arden", "In-ear", {}, "two") };
    HeadphoneSelectorComponent grid ("Arden", byBrand);
    SelectionLog log;
    grid.addListener (&log);

    // Tiles appear at once, but each stays inert until its picture and both halves of its response
    // have arrived. The steps below deliver these three one at a time.
    ASSERT_EQ (grid.getTiles().size(), 2u);
    auto* tile = grid.getTiles()[0].get();
    EXPECT_FALSE (tile->interactive);
    click (*tile);
    EXPECT_TRUE (log.calls.empty()) << "a tile without its assets ignores the mouse";

    // The grid remembers this uid although the tile cannot show it yet. That is why the arrival of
    // the last asset further down leads to a callback for this headset.
    grid.setSelectedHeadset ("one");
    EXPECT_EQ (tile->state, TileState::normal) << "not selectable yet";

    grid.setHeadsetImage ("one", makeHeadsetPicture (0.3f, 100));
    // Pictures are scaled to 0.85 of their size for a tile: 100 becomes 85.
    EXPECT_EQ (tile->picture.getWidth(), 85);
    // The flag names which of the two halves this is. One half together with the picture is not
    // enough to make the tile interactive.
    grid.setHeadphoneEq ("one", makeEqBytes (1), true);
    EXPECT_FALSE (tile->interactive);
    EXPECT_TRUE (log.calls.empty());

    // The last missing half arrives for the selected headset: it is told again.
    grid.setHeadphoneEq ("one", makeEqBytes (2), false);
    EXPECT_TRUE (tile->interactive);
    EXPECT_EQ (log.calls, (std::vector<std::pair<juce::String, bool>> { { "one", false } }));

    // The same call that had no visible effect before now marks the tile, because its assets are
    // complete.
    grid.setSelectedHeadset ("one");
    EXPECT_EQ (tile->state, TileState::selected);

    // A single click on the selected tile says nothing; a double-click reports it with the flag.
    click (*tile);
    EXPECT_EQ (log.calls.size(), 1u);
    click (*tile, 2);
    EXPECT_EQ (log.calls.back(), (std::pair<juce::String, bool> { "one", true }));

    // Unknown uids change nothing.
    grid.setHeadsetImage ("nobody", makeHeadsetPicture (0.5f));
    // Still the two calls from before: the picture for an unknown uid was dropped without telling
    // the listener.
    EXPECT_EQ (log.calls.size(), 2u);

    // New headsets drop the selection.
    grid.setHeadsets (grid.getHeadsets(), "Arden");
    EXPECT_TRUE (grid.selectedUid.isEmpty());
    for (const auto& t : grid.getTiles())
        EXPECT_NE (t->state, TileState::selected);
}

TEST (HeadsetGrid, TilePaintsItsStateAndAnOpaquePicture)
{
    auto record = makeRecord ("Arden One", "Arden", "Over-ear", {}, "one");
    record.pictureData = makeHeadsetPicture (0.6f, 106);
    HeadsetComponent tile (record);
    tile.setSize (420, 120);
    // Three clearly different colours go into the slots that the painting reads, so a wrong slot
    // shows up as a wrong pixel.
    tile.colours.table[0] = juce::Colour (0xff102030); // fill when selected
    tile.colours.table[3] = juce::Colour (0xff405060); // fill when normal
    tile.colours.table[7] = juce::Colour (0xffff0000); // line when normal

    struct Case
    {
        int state;
        bool last;
        juce::uint32 fill;
    };
    const std::vector<Case> cases {
        { TileState::normal, false, 0xff405060 },
        { TileState::normal, true, 0xff405060 },
        { TileState::selected, false, 0xff102030 },
    };

    for (const auto& c : cases)
    {
        tile.state = c.state;
        tile.isLast = c.last;
        const auto image = paintComponent (tile);
        // This point lies to the right of the picture, which ends at x = 105, and above the bottom
        // line at y = 119, so it shows the plain fill.
        EXPECT_COLOUR_NEAR (image.getPixelAt (300, 100), c.fill) << c.state;
        if (c.state == TileState::normal)
        {
            EXPECT_COLOUR_NEAR (image.getPixelAt (300, 119), 0xffff0000); // the line, or the outline of a last tile
        }

        // The picture is drawn whole and opaque into (15, 15, 90, 90), whatever the plate's alpha.
        const auto cup = image.getPixelAt (15 + 90 * 32 / 106, 15 + 90 * 90 / 106);
        // The sampled point is picture pixel (32, 90), scaled from 106 to 90 pixels and moved by
        // 15. Integer division gives 15 + 27 = 42 across and 15 + 76 = 91 down. A washed-out or
        // half-transparent picture would fail one of the two checks here.
        EXPECT_EQ (cup.getAlpha(), 255);
        EXPECT_GT (cup.getSaturation(), 0.3f) << c.state;
    }
}

TEST (HeadsetGrid, OfferButtonOnlyWithTextAndLink)
{
    struct Case
    {
        bool onSale;
        const char *text, *link;
        bool shown;
    };
    // The first row has all three conditions and each other row lacks exactly one, so a condition
    // that is no longer checked makes its row fail.
    const std::vector<Case> cases {
        { true, "On offer", "https://store.example.org/x", true },
        { true, "", "https://store.example.org/x", false },
        { true, "On offer", "", false },
        { false, "On offer", "https://store.example.org/x", false },
    };

    for (const auto& c : cases)
    {
        auto record = makeRecord ("N", "B", "T", {}, "u");
        record.onSale.value = c.onSale;
        record.salesText.value = c.text;
        record.salesLink.value = c.link;
        HeadsetComponent tile (record);
        // A tile without an offer has no button object at all, so callers must test the pointer
        // before they use it.
        EXPECT_EQ (tile.getPromoButton() != nullptr, c.shown) << c.text << " " << c.link;
        if (c.shown)
        {
            EXPECT_EQ (tile.getPromoButton()->getName(), "promoButton");
            // The test never sizes the tile, so these bounds are already set when the constructor
            // returns.
            EXPECT_EQ (tile.getPromoButton()->getBounds(), juce::Rectangle<int> (350, 12, 24, 24));
        }
    }
}

TEST (HeadsetPictures, DecodedOnlyWithinTheSizeCap)
{
    const auto good = makeHeadsetPicture (0.1f, 120);
    // Gives the size the header announces, as a rectangle at the origin.
    EXPECT_EQ (HeadsetPictures::readDimensions (good), juce::Rectangle<int> (120, 120));
    const auto scaled = HeadsetPictures::decodeForTile (good);
    // The tile scale of 0.85 again: 120 becomes 102. A picture 106 pixels wide comes out at about
    // 90, the size of the picture square in a tile.
    EXPECT_EQ (scaled.getWidth(), 102);
    EXPECT_EQ (scaled.getHeight(), 102);

    // Colours come through as drawn: a cup's inside, opaque and vivid.
    const auto decoded = HeadsetPictures::decode (good);
    const auto cup = decoded.getPixelAt (32, 90);
    EXPECT_EQ (cup.getAlpha(), 255);
    // The hue 0.1 is the one passed to makeHeadsetPicture above. Swapped colour channels or alpha
    // applied twice would show up here.
    EXPECT_COLOUR_NEAR (cup, juce::Colour (0.1f, 0.55f, 0.85f, 1.0f).getARGB());

    // A PNG header that announces a picture far larger than the cap is refused before decoding.
    auto huge = good;
    auto* bytes = static_cast<juce::uint8*> (huge.getData());
    // A PNG stores its width in bytes 16 to 19 with the highest byte first. The lower two bytes
    // still hold 120, so the announced width becomes 65536 + 120 = 65656.
    bytes[16] = 0x00;
    bytes[17] = 0x01; // width 65536 + ...
    EXPECT_FALSE (HeadsetPictures::decode (huge).isValid());

    juce::MemoryBlock garbage ("not a picture at all", 20);
    EXPECT_FALSE (HeadsetPictures::decode (garbage).isValid());
    EXPECT_FALSE (HeadsetPictures::decode ({}).isValid());

    // A truncated file decodes to nothing rather than to a crash.
    juce::MemoryBlock truncated (good.getData(), 40);
    // The 40 bytes hold the 8-byte signature, the 25-byte header chunk and 7 bytes more. The size
    // can still be read, but there is no pixel data behind it.
    EXPECT_FALSE (HeadsetPictures::decodeForTile (truncated).isValid());

    // The cache decodes once per uid until told that new bytes arrived.
    HeadsetPictureCache cache;
    const auto first = cache.get ("u", good);
    EXPECT_TRUE (first.isValid());
    // Equal pixel data pointers mean that both images share one decoded buffer. Holding the first
    // image keeps its buffer alive, so the new decode below cannot happen to get the same address.
    EXPECT_EQ (cache.get ("u", good).getPixelData(), first.getPixelData());
    cache.forget ("u");
    EXPECT_NE (cache.get ("u", good).getPixelData(), first.getPixelData());
}

TEST (HeadsetPictures, GifPicturesGoThroughGiflib)
{
    // A downloaded GIF is decoded by giflib: the framework's own reader reads
    // outside its tables on some valid files.
    const juce::MemoryBlock gif (BinaryData::tutorial_animation_gif, (size_t) BinaryData::tutorial_animation_gifSize);
    const auto decoded = HeadsetPictures::decode (gif);
    ASSERT_TRUE (decoded.isValid());
    // The size read from the header and the size of the decoded image must agree, since the cap is
    // judged before decoding.
    EXPECT_EQ (decoded.getBounds(), HeadsetPictures::readDimensions (gif));

    juce::MemoryBlock truncated (gif.getData(), 30);
    EXPECT_FALSE (HeadsetPictures::decode (truncated).isValid());

    // A logical screen far beyond the cap is refused.
    auto huge = gif;
    auto* bytes = static_cast<juce::uint8*> (huge.getData());
    // GIF stores the width at bytes 6 and 7 with the low byte first, the reverse of PNG, so ff 7f
    // reads as 0x7fff = 32767.
    bytes[6] = 0xff;
    bytes[7] = 0x7f;
    EXPECT_FALSE (HeadsetPictures::decode (huge).isValid());
}

TEST (ChooserColours, EveryTextStandsOutInBothThemes)
{
    // The two ends of each theme's background gradient and side panel.
    struct Case
    {
        int theme;
        juce::uint32 page, panel;
    };
    // Each theme appears twice, with the page colour at either end of its gradient. A text that is
    // readable at one end can still fail at the other.
    const Case cases[] { { UIThemes::light, 0xff555555, 0xff555555 },
                         { UIThemes::light, 0xff676767, 0xff555555 },
                         { UIThemes::dark, 0xff1a1a1a, 0xff1a1a1a },
                         { UIThemes::dark, 0xff222222, 0xff1a1a1a } };
    const double readable = 4.0;

    for (const auto& c : cases)
    {
        HeadsetTileColours tile;
        ASSERT_TRUE (applyHeadsetTileTheme (tile, c.theme));
        BrandComponent brand ("Brand", "uid", {});
        ASSERT_TRUE (applyBrandTileTheme (brand, c.theme));

        // Relies on selected being the lowest tile state and normal the highest. A state added
        // outside that range would not be checked here.
        for (int state = TileState::selected; state <= TileState::normal; ++state)
        {
            SCOPED_TRACE (testing::Message()
                          << "theme " << c.theme << ", page " << std::hex << c.page << ", state " << state);
            // The fill may be translucent, so it is laid over the page first; the contrast is then
            // taken against the colour that is really seen.
            const auto fill = juce::Colour (c.page).overlaidWith (tile.fill (state));
            EXPECT_GE (contrast (fill, tile.name (state == TileState::selected)), readable);
            EXPECT_GE (contrast (fill, tile.detail (state == TileState::hovered)), readable);

            // Brand tiles stand on the side panel, not on the page, so they are checked against
            // the panel colour.
            const auto brandFill = juce::Colour (c.panel).overlaidWith (brand.fillColours[(size_t) state]);
            const auto brandName = state == TileState::selected ? brand.nameSelectedColour : brand.nameColour;
            EXPECT_GE (contrast (brandFill, brandName), readable);
        }
    }

    // Any other theme value leaves the colours as they were.
    HeadsetTileColours untouched;
    // A copy of the table, taken before the call, since the comparison needs the old values.
    const auto before = untouched.table;
    EXPECT_FALSE (applyHeadsetTileTheme (untouched, 2));
    EXPECT_EQ (untouched.table, before);
    BrandComponent brand ("Brand", "uid", {});
    EXPECT_FALSE (applyBrandTileTheme (brand, 2));
    EXPECT_EQ (brand.nameSelectedColour, juce::Colour (0xff000000));
}

TEST_F (ChooserTest, WindowTakesTheThemeOnTextRefreshAndWhenShown)
{
    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (60, true));
    modal.setSize (620, 617);
    // Answers yes for any address, so the result does not depend on a network connection.
    modal.reachabilityCheck = [] (juce::URL) { return true; };
    // Fetches the front tiles anew on each call. The window replaces its tiles when it rebuilds,
    // so a reference kept from an earlier step could point to a destroyed tile.
    const auto selectedName = [&modal]
    {
        return std::make_pair (modal.getHeadsetSelector().getTiles().front()->colours.name (true),
                               modal.getBrandSelector().getTiles().front()->nameSelectedColour);
    };
    HeadsetTileColours dark, light;
    applyHeadsetTileTheme (dark, UIThemes::dark);
    applyHeadsetTileTheme (light, UIThemes::light);

    // Changing the global alone repaints nothing; the window reads it when its texts are refreshed
    // or when it is shown.
    currentUITheme = UIThemes::dark;
    modal.updateLocalisedTexts();
    EXPECT_EQ (selectedName().first, dark.name (true));
    EXPECT_EQ (selectedName().second, juce::Colour (0xff50f8f1));

    // Switched while hidden: the tiles rebuilt on showing take the new colours.
    currentUITheme = UIThemes::light;
    // Hidden first, because JUCE reports a visibility change only when the value differs. Showing
    // a window that is already visible might do nothing.
    modal.setVisible (false);
    modal.setVisible (true);
    EXPECT_EQ (modal.getHeadsetSelector().colours.table, light.table);
    EXPECT_EQ (selectedName().first, light.name (true));
    EXPECT_EQ (selectedName().second, juce::Colour (0xffffffff));

    // A new database keeps the brand column in the theme.
    modal.showDatabase (makeFixtureDatabase (40, true));
    pumpMessages (5);
    EXPECT_EQ (selectedName().second, juce::Colour (0xffffffff));
}

TEST_F (ChooserTest, PressesAndDragsOnTheWindowReachTheTopLevelWindow)
{
    struct Window final : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { events.add ("down"); }
        void mouseDrag (const juce::MouseEvent&) override { events.add ("drag"); }
        void mouseUp (const juce::MouseEvent&) override { events.add ("up"); }
        juce::StringArray events;
    };

    Window window;
    juce::Component view;
    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (20, true));
    // Three levels, so that passing an event to the direct parent is not enough: the view in
    // between logs nothing, and the window must get it.
    window.addAndMakeVisible (view);
    view.addAndMakeVisible (modal);
    modal.setBounds (0, 0, 620, 617);
    modal.reachabilityCheck = [] (juce::URL) { return true; };

    const juce::Point<float> at (300.0f, 40.0f);
    modal.mouseDown (mouseEventOn (modal, at, juce::ModifierKeys::leftButtonModifier));
    modal.mouseDrag (
        mouseEventOn (modal, at + juce::Point<float> (5.0f, 5.0f), juce::ModifierKeys::leftButtonModifier));
    modal.mouseUp (mouseEventOn (modal, at, {}));
    // Each event arrives exactly once and in order. A second delivery through the parent chain
    // would show up as a repeated word.
    EXPECT_EQ (window.events.joinIntoString (" "), "down drag up");

    // A window shown on its own has nothing to move.
    window.removeChildComponent (&view);
    view.removeChildComponent (&modal);
    // The window is now its own top level. The press must not be passed on, neither to the former
    // parents nor back to itself, where it would recurse.
    modal.mouseDown (mouseEventOn (modal, at, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (window.events.size(), 3);
}

TEST_F (ChooserTest, WindowSearchBrandsAndGenericProfiles)
{
    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (300, true));
    modal.setSize (620, 617);
    modal.reachabilityCheck = [] (juce::URL) { return true; };
    auto& grid = modal.getHeadsetSelector();
    auto& column = modal.getBrandSelector();

    // The first brand is current from the start. The 300 headsets spread over 20 brands give 15
    // for each one checked here.
    EXPECT_EQ (modal.currentBrand, "Arden Acoustics");
    EXPECT_EQ (column.getTiles().size(), 20u);
    const auto ardenUids = uidsOf (grid);
    EXPECT_EQ (ardenUids.size(), 15);

    // Typing searches after the delay; clearing shows the current brand again, highlighted.
    modal.searchBarEditor.setText ("in-ear");
    // The search runs from a delay, so the test polls for the expected count and gives up after
    // two seconds.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return grid.getTiles().size() == 75; }, 2000));
    EXPECT_EQ (column.getTiles()[0]->state, TileState::normal) << "no brand is highlighted while searching";
    // The column keeps the selected brand while its highlight is off. This is what lets clearing
    // the text bring the same brand back.
    EXPECT_EQ (column.selectedBrand, "Arden Acoustics");
    modal.searchBarEditor.setText ("");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return uidsOf (grid) == ardenUids; }, 2000));
    EXPECT_EQ (column.getTiles()[0]->state, TileState::selected);

    // With a search, clicking the selected brand removes the filter and the highlight; again applies both.
    modal.searchBarEditor.setText ("in-ear");
    pumpMessagesUntil ([&] { return grid.getTiles().size() == 75; }, 2000);
    // No messages are pumped between these clicks: unlike typing, a click on a brand rebuilds the
    // grid at once.
    click (*column.getTiles()[3]);
    const auto filtered = grid.getTiles().size();
    EXPECT_LT (filtered, 75u);
    EXPECT_EQ (column.getTiles()[3]->state, TileState::selected);
    click (*column.getTiles()[3]);
    EXPECT_EQ (grid.getTiles().size(), 75u);
    EXPECT_EQ (column.getTiles()[3]->state, TileState::normal);
    click (*column.getTiles()[3]);
    EXPECT_EQ (grid.getTiles().size(), filtered);

    // "Click Here" clears the search and shows the generic profiles, in any language.
    installLocalisationTable (UILanguages::japanese);
    modal.updateLocalisedTexts();
    modal.universalProfileButton.triggerClick();
    // A triggered click is delivered as a message, so its effect is not there until messages are
    // pumped.
    pumpMessagesUntil ([&] { return modal.searchBarEditor.isEmpty() && modal.currentBrand == "Other Headsets"; });
    EXPECT_TRUE (modal.searchBarEditor.isEmpty());
    EXPECT_EQ (modal.currentBrand, "Other Headsets");
    EXPECT_EQ (column.getTiles().back()->state, TileState::selected);
    EXPECT_EQ (grid.getTiles().size(), 15u);
    // The table is shared by the whole process, so English goes back in for the tests that follow.
    installLocalisationTable (UILanguages::english);
}

TEST_F (ChooserTest, ChoosingAHeadsetTellsTheMenuListeners)
{
    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (60, true));
    modal.setSize (620, 617);
    MenuLog log;
    modal.addMenuListener (&log);
    // Added twice on purpose: the single "chosen" entry below shows that a listener is not called
    // twice for one event.
    modal.addMenuListener (&log);

    // The headset belongs to another brand than the one shown at the start, so this call also has
    // to switch the brand column and the grid.
    modal.selectHeadset ("hs-0007");
    EXPECT_EQ (modal.currentBrand, fixtureBrandNames[9]);
    EXPECT_EQ (modal.chosenUid, "hs-0007");
    EXPECT_EQ (log.events, juce::StringArray ("chosen hs-0007"));
    EXPECT_EQ (modal.getBrandSelector().getTiles()[9]->state, TileState::selected);

    HeadsetComponent* tile = nullptr;
    for (const auto& t : modal.getHeadsetSelector().getTiles())
        if (t->uid == "hs-0007")
            tile = t.get();
    // Stops the test if the grid does not show the headset, as the lines below use the pointer.
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->state, TileState::selected);

    // A double-click on the selected headset reports it again and closes the window.
    modal.searchBarEditor.setText ("something");
    // No messages run between setting the text and this click, so the delayed search has not
    // rebuilt the tiles and the pointer is still valid. Closing must then clear the text that was
    // typed.
    click (*tile, 2);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return log.events.size() == 3; }));
    EXPECT_EQ (log.events, juce::StringArray ({ "chosen hs-0007", "chosen hs-0007", "closed" }));
    EXPECT_TRUE (modal.searchBarEditor.isEmpty());

    modal.closeHeadphoneWindowButton.triggerClick();
    pumpMessagesUntil ([&] { return log.events.size() == 4; });
    // The close button adds "closed" alone, with no further "chosen".
    EXPECT_EQ (log.events[3], "closed");
}

TEST_F (ChooserTest, NewDatabaseKeepsTheBrandAndDropsTheSelection)
{
    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (60, true));
    modal.setSize (620, 617);
    MenuLog log;
    modal.addMenuListener (&log);
    modal.selectHeadset ("hs-0003");
    // A copy, because the window's own field may change when the new database arrives.
    const auto brand = modal.currentBrand;

    auto fresh = makeFixtureDatabase (80, false);
    // The old process-wide database has its blobs loaded and the new one has none, so a blob found
    // in the result afterwards must have been carried over.
    getHeadsetDatabase() = makeFixtureDatabase (60, true);
    HeadsetInstaller installer (modal);
    installer.headsetDatabaseChanged (fresh);
    pumpMessagesUntil ([&] { return log.events.contains ("list changed"); });

    EXPECT_EQ (modal.getBrandSelector().selectedBrand, brand);
    // Makes sure that there are tiles to look at, since the loop below would pass on an empty
    // grid.
    EXPECT_FALSE (uidsOf (modal.getHeadsetSelector()).isEmpty());
    for (const auto& tile : modal.getHeadsetSelector().getTiles())
    {
        EXPECT_NE (tile->state, TileState::selected);
        // Compares the first words alone: headset names start with the first word of their brand,
        // so "Arden Acoustics" is matched by "Arden".
        EXPECT_EQ (tile->name.upToFirstOccurrenceOf (" ", false, false),
                   brand.upToFirstOccurrenceOf (" ", false, false));
    }

    // The process-wide database is the new one, with the blobs already loaded carried over.
    EXPECT_EQ (getHeadsetDatabase().headsets.size(), 80u);
    // Headset 5 exists in both databases and keeps its picture. Headset 70 lies beyond the old 60,
    // so there was nothing to carry over and its picture stays empty.
    EXPECT_FALSE (getHeadsetDatabase().headsets[5].pictureData.isEmpty());
    EXPECT_TRUE (getHeadsetDatabase().headsets[70].pictureData.isEmpty());
    EXPECT_TRUE (log.events.contains ("list changed"));
}

TEST_F (ChooserTest, ResponseOfTheCurrentHeadsetReloadsTheHeadphoneEq)
{
    // Stands at the front of the command chain and counts how often the reload is performed.
    // Returning no next target ends the chain here.
    struct CommandLog : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& commands) override
        {
            commands.add (CommandIds::InitHeadphoneEQ);
        }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("InitHeadphoneEQ", {}, {}, 0);
            info.commandID = id;
        }
        bool perform (const InvocationInfo& info) override
        {
            performed += info.commandID == CommandIds::InitHeadphoneEQ ? 1 : 0;
            return true;
        }
        int performed = 0;
    } log;

    auto* commands = getCommandManager();
    // Registered first, since the manager has to know a command before it can be invoked.
    commands->registerAllCommandsForTarget (&log);
    commands->setFirstCommandTarget (&log);

    HeadphoneSelectionModal modal ("headsetMenu", makeFixtureDatabase (30, false));
    HeadsetInstaller installer (modal);
    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::CurrentHeadset, "hs-0003", nullptr);

    // Two of these four calls count. The third is for a headset that is not the current one, and
    // the fourth has an invalid tree, which names no current headset.
    installer.headphoneEqLoaded (tree, "hs-0003", makeEqBytes (1), true);
    installer.headphoneEqLoaded (tree, "hs-0003", makeEqBytes (2), false);
    installer.headphoneEqLoaded (tree, "hs-0004", makeEqBytes (3), true);
    installer.headphoneEqLoaded ({}, "hs-0003", makeEqBytes (4), true);
    pumpMessagesUntil ([&] { return log.performed >= 2; });
    // Pumps on after the second command has arrived, so that a surplus third one would be counted
    // too.
    pumpMessages (20);
    EXPECT_EQ (log.performed, 2) << "once per arriving half of the current headset's response";

    // The target is a local object, so the manager must let go of it before it is destroyed. This
    // has to come before the manager is deleted, while there is still something to call.
    commands->setFirstCommandTarget (nullptr);
    deleteCommandManager();
}

TEST_F (ChooserTest, EmptyChooserShowsLoadingThenNoInternet)
{
    auto database = makeFixtureDatabase (0, false); // brands without headsets
    HeadphoneSelectionModal modal ("headsetMenu", database);
    modal.setSize (620, 617);
    // Atomic, so the count can be read here whichever thread makes the check.
    std::atomic<int> checks { 0 };
    modal.reachabilityCheck = [&checks] (juce::URL)
    {
        ++checks;
        return false;
    };

    // A brand without headsets gets no tile, so an empty chooser has no brands to click either.
    EXPECT_TRUE (modal.getBrandSelector().getTiles().empty());
    EXPECT_TRUE (modal.getHeadsetSelector().getTiles().empty());

    // The first paint of an empty chooser starts the check. The flag is set by the time painting
    // returns, while the answer arrives later through the message loop.
    paintComponent (modal);
    EXPECT_TRUE (modal.reachabilityChecked.load());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return modal.noInternet.load(); }));
    // A second paint with the answer known must not start another check, which the count below
    // confirms.
    paintComponent (modal);
    EXPECT_EQ (checks.load(), 1) << "checked once, never while painting";

    // A database clears the message for good.
    modal.showDatabase (makeFixtureDatabase (30, false));
    EXPECT_FALSE (modal.noInternet.load());
    EXPECT_FALSE (modal.getHeadsetSelector().getTiles().empty());
}

} // namespace ambiro
