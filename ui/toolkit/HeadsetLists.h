#pragma once

#include "ui/toolkit/HeadsetPictures.h"
#include "ui/toolkit/HeadsetTiles.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** The chooser's brand column: one tile per brand, 40 pixels apart, the
    selected one highlighted. Brand rows with one of the two reserved uids
    never get a tile. Message thread, except setBrands.
*/
class BrandSelectorComponent : public juce::Component
{
public:
    class BrandListener
    {
    public:
        virtual ~BrandListener() = default;
        virtual void brandSelected (const juce::String& name, bool wasSelected) = 0;
    };

    explicit BrandSelectorComponent (const std::vector<BrandRecord>& brands);
    ~BrandSelectorComponent() override;

    /** Rebuilds the tiles. When none is selected yet, the first is selected
        and the listeners are told. Any thread (takes the message-manager lock).
    */
    void setBrands (const std::vector<BrandRecord>& brands);

    /** Highlights the brand of that name (or, with deselect, none). Names are
        compared exactly; the name is remembered as the selected brand.
    */
    void setSelectedBrand (const juce::String& name, bool deselect);

    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept { return font; }

    /** Colours every tile, now and when the brands are rebuilt, in the
        theme's colours (applyBrandTileTheme); an unknown theme value changes
        nothing.
    */
    void applyTheme (int theme);

    void addListener (BrandListener* listener);
    void removeListener (BrandListener* listener);

    const std::vector<std::unique_ptr<BrandComponent>>& getTiles() const noexcept { return tiles; }

    juce::String selectedBrand;
    int contentHeight = 0;

    /** Brand rows with these uids are not shown. */
    static const juce::StringArray hiddenBrandUids;

private:
    void tileClicked (const juce::String& name, bool wasSelected);

    std::vector<std::unique_ptr<BrandComponent>> tiles;
    std::vector<BrandListener*> listeners;
    juce::Font font;
    int theme = -1; // none applied: the tiles keep their own colours

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandSelectorComponent)
};

//==============================================================================
/** Headset records grouped by the name of their brand, in brand-name order. */
using HeadsetsByBrand = std::map<juce::String, std::vector<HeadsetRecord>>;

/** The chooser's grid of headset tiles, 120 pixels apart: either one brand's
    headsets, or every headset matching a search text (optionally only those
    of matching brands). A headset becomes selectable once its picture and
    both EQ responses are present.

    Painting, the mouse, setSelectedHeadset and rebuildTiles run on the
    message thread; setHeadsets, setHeadsetImage and setHeadphoneEq may be
    called from any thread. Locks are taken in the order message-manager
    lock, listMutex, tileMutex.
*/
class HeadphoneSelectorComponent : public juce::Component
{
public:
    class HeadphoneSelectorListener
    {
    public:
        virtual ~HeadphoneSelectorListener() = default;
        virtual void headphoneSelected (const juce::String& uid, bool doubleClick) = 0;
    };

    HeadphoneSelectorComponent (const juce::String& brand, HeadsetsByBrand headsets);
    ~HeadphoneSelectorComponent() override;

    /** Replaces the headsets and the current brand, drops the selection and
        shows that brand's headsets. Any thread.
    */
    void setHeadsets (HeadsetsByBrand headsets, const juce::String& brand);

    /** Brand mode (searchMode false): the headsets of the brand named by key.
        Search mode: every headset whose name, brand, type or one of its tags
        contains the key, ignoring case; with a brand filter, only headsets
        whose brand contains the filter.
    */
    void rebuildTiles (const juce::String& key, bool searchMode, const juce::String& brandFilter = {});

    /** Sets the tile colours of the theme (applyHeadsetTileTheme) and hands
        them to the tiles shown; an unknown theme value changes nothing.
    */
    void applyTheme (int theme);

    /** Selects the interactive tile with the uid, if shown, and remembers the uid. */
    void setSelectedHeadset (const juce::String& uid);

    /** A headset's picture arrived. Any thread. */
    void setHeadsetImage (const juce::String& uid, const juce::MemoryBlock& bytes);

    /** A headset's left or right EQ response arrived. Any thread. */
    void setHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left);

    void addListener (HeadphoneSelectorListener* listener);
    void removeListener (HeadphoneSelectorListener* listener);

    /** The tiles as shown (message thread). */
    const std::vector<std::unique_ptr<HeadsetComponent>>& getTiles() const noexcept { return tiles; }

    /** A copy of the records (any thread). */
    HeadsetsByBrand getHeadsets() const;

    /** Case-insensitive substring test as the search uses it. */
    static bool containsIgnoringCase (const juce::String& text, const juce::String& searched);

    /** Whether the record is found by the search text under the brand filter. */
    static bool matchesSearch (const HeadsetRecord& record, const juce::String& search,
                               const juce::String& brandFilter);

    juce::String currentBrand;
    juce::String selectedUid;
    int contentHeight = 0;
    juce::Font nameFont, detailFont;
    HeadsetTileColours colours;

private:
    static bool isComplete (const HeadsetRecord& record);
    HeadsetRecord* findRecord (const juce::String& uid);

    /** Changes the record with the uid under the list's lock (nothing when
        there is none), then tells the listeners when the selected headset is
        complete. Any thread (it takes the message manager's lock).
    */
    void updateRecord (const juce::String& uid, const std::function<void (HeadsetRecord&)>& change);
    void addTile (const HeadsetRecord& record, int width, bool storesSelection);
    void tellListeners (const juce::String& uid, bool doubleClick);

    mutable std::mutex listMutex;
    std::mutex tileMutex;
    HeadsetsByBrand headsets;
    std::vector<std::unique_ptr<HeadsetComponent>> tiles;
    std::vector<HeadphoneSelectorListener*> listeners;
    HeadsetPictureCache pictures;
    std::unique_ptr<juce::Drawable> promoIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadphoneSelectorComponent)
};

} // namespace ambiro
