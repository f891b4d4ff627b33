/*
 * Builds the chooser's brand and headset tiles and passes clicks and late data through them. A
 * click runs from the tile's callback to the listeners; headset listeners are also told when data
 * arriving for the selected headset leaves it complete. Headset records are guarded by listMutex,
 * and the headset tiles and picture cache by tileMutex. Neither mutex is recursive, so code
 * running under one must not call anything that takes it again.
 */
#include "ui/toolkit/HeadsetLists.h"

#include "core/DatabaseFile.h"

#include <algorithm>

namespace ambiro
{

namespace
{
// A null or already registered listener is ignored, so each one is told once per event.
template <typename Listener>
void addOnce (std::vector<Listener*>& list, Listener* listener)
{
    if (listener != nullptr && std::find (list.begin(), list.end(), listener) == list.end())
        list.push_back (listener);
}

template <typename Listener>
void removeFrom (std::vector<Listener*>& list, Listener* listener)
{
    list.erase (std::remove (list.begin(), list.end(), listener), list.end());
}
} // namespace

//==============================================================================
const juce::StringArray BrandSelectorComponent::hiddenBrandUids { "2c53a780-6eec-4202-abe0-4bdc6b562346",
                                                                  "00000000-0000-0000-0000-000000000000" };

// No listener can be registered yet, so the automatic choice of the first tile is recorded in
// selectedBrand but told to nobody.
BrandSelectorComponent::BrandSelectorComponent (const std::vector<BrandRecord>& brands)
{
    setBrands (brands);
}

BrandSelectorComponent::~BrandSelectorComponent() = default;

void BrandSelectorComponent::setBrands (const std::vector<BrandRecord>& brands)
{
    // Held until the function returns, so a rebuild from another thread can't overlap with
    // painting or mouse handling.
    const juce::MessageManagerLock messageLock;

    removeAllChildren();
    tiles.clear();
    contentHeight = 0;

    for (const auto& record : brands)
    {
        const auto uid = databaseTextToString (record.uid.value);

        if (hiddenBrandUids.contains (uid))
            continue;

        auto tile
            = std::make_unique<BrandComponent> (databaseTextToString (record.name.value), uid, record.pictureData);
        // The running height places the tiles: the third one shown lands at y = 80. Hidden brands
        // are skipped before this, so they leave no gap.
        tile->setBounds (0, contentHeight, 200, 40);
        tile->font = font;
        applyBrandTileTheme (*tile, theme);

        // The tile objects are new, so the highlight is carried over by name.
        if (tile->name == selectedBrand)
            tile->state = TileState::selected;

        contentHeight += 40;
        tile->onClick = [this] (const juce::String& name, bool wasSelected) { tileClicked (name, wasSelected); };
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }

    // The last tile shown draws no bottom gap, whichever rows were hidden.
    if (! tiles.empty())
        tiles.back()->isLast = true;

    // Going through onClick stores the name and tells the listeners just as a click would. A
    // remembered brand that has no tile now does not trigger this.
    if (! tiles.empty() && selectedBrand.isEmpty())
    {
        tiles.front()->state = TileState::selected;
        tiles.front()->onClick (tiles.front()->name, false);
    }

    setSize (getWidth() > 0 ? getWidth() : 200, contentHeight);

    // The repaint runs later on the message thread, when this component may be gone; the safe
    // pointer is then null.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<BrandSelectorComponent> (this)]
        {
            if (safe != nullptr)
                safe->repaint();
        });
}

// Every tile is visited, so the previous highlight is always removed. If no tile has the name, all
// end up normal and selectedBrand keeps its old value.
void BrandSelectorComponent::setSelectedBrand (const juce::String& name, bool deselect)
{
    for (auto& tile : tiles)
    {
        if (tile->name == name)
        {
            selectedBrand = name;
            tile->state = deselect ? TileState::normal : TileState::selected;
        }
        else
        {
            tile->state = TileState::normal;
        }

        tile->repaint();
    }
}

void BrandSelectorComponent::setFont (const juce::Font& newFont)
{
    font = newFont;

    for (auto& tile : tiles)
    {
        tile->font = font;
        tile->repaint();
    }
}

void BrandSelectorComponent::applyTheme (int newTheme)
{
    // Kept for tiles that don't exist yet: setBrands applies it to each tile it makes.
    theme = newTheme;

    for (auto& tile : tiles)
        if (applyBrandTileTheme (*tile, theme))
            tile->repaint();
}

void BrandSelectorComponent::addListener (BrandListener* listener)
{
    addOnce (listeners, listener);
}

void BrandSelectorComponent::removeListener (BrandListener* listener)
{
    removeFrom (listeners, listener);
}

// selectedBrand is set first, so a listener that reads it sees the new brand. The loop runs over a
// copy, last registered first, so a listener may add or remove listeners during the call; the
// change counts from the next event.
void BrandSelectorComponent::tileClicked (const juce::String& name, bool wasSelected)
{
    selectedBrand = name;
    const auto copy = listeners;

    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        (*it)->brandSelected (name, wasSelected);
}

//==============================================================================
HeadphoneSelectorComponent::HeadphoneSelectorComponent (const juce::String& brand, HeadsetsByBrand records)
    : currentBrand (brand), headsets (std::move (records))
{
    // The component has no size yet, so these first tiles are made 420 wide.
    rebuildTiles (brand, false);
}

HeadphoneSelectorComponent::~HeadphoneSelectorComponent() = default;

// Copied under the lock, so the caller can read the result while other threads go on changing the
// records.
HeadsetsByBrand HeadphoneSelectorComponent::getHeadsets() const
{
    const std::scoped_lock guard (listMutex);
    return headsets;
}

void HeadphoneSelectorComponent::setHeadsets (HeadsetsByBrand records, const juce::String& brand)
{
    // Taken before the two mutexes. In the opposite order this thread could wait for the message
    // thread while that one waits for a mutex held here.
    const juce::MessageManagerLock messageLock;

    {
        // This scope must end before rebuildTiles, which takes the same two mutexes and would
        // otherwise block forever.
        const std::scoped_lock guard (listMutex, tileMutex);
        headsets = std::move (records);
        currentBrand = brand;
        selectedUid.clear();
        // New records may carry new pictures under old uids.
        pictures.clear();
    }

    rebuildTiles (brand, false);
}

bool HeadphoneSelectorComponent::containsIgnoringCase (const juce::String& textToSearch, const juce::String& searched)
{
    return textToSearch.toLowerCase().contains (searched.toLowerCase());
}

// The brand filter can only exclude; after it, one hit in any field is enough. Search "pro" with
// filter "ac" finds "Studio Pro" by "Acme", but not the same name by "Bolt". An empty search text
// is contained in everything, so it finds every headset that passes the filter.
bool HeadphoneSelectorComponent::matchesSearch (const HeadsetRecord& record, const juce::String& search,
                                                const juce::String& brandFilter)
{
    if (brandFilter.isNotEmpty() && ! containsIgnoringCase (databaseTextToString (record.brand.value), brandFilter))
        return false;

    if (containsIgnoringCase (databaseTextToString (record.name.value), search)
        || containsIgnoringCase (databaseTextToString (record.brand.value), search)
        || containsIgnoringCase (databaseTextToString (record.type.value), search))
        return true;

    for (const auto& tag : record.metadata.value)
        if (containsIgnoringCase (databaseTextToString (tag), search))
            return true;

    return false;
}

// Decides both whether a tile can be selected and whether updateRecord tells the listeners. Only
// the presence of bytes is tested, not whether they decode.
bool HeadphoneSelectorComponent::isComplete (const HeadsetRecord& record)
{
    return ! record.pictureData.isEmpty() && ! record.leftCorrectionData.isEmpty()
           && ! record.rightCorrectionData.isEmpty();
}

// rebuildTiles calls this with both mutexes held, so records and tiles are used here without
// locking.
void HeadphoneSelectorComponent::addTile (const HeadsetRecord& record, int width, bool storesSelection)
{
    const auto uid = databaseTextToString (record.uid.value);
    auto tile = std::make_unique<HeadsetComponent> (record, juce::Image(), promoIcon.get());
    // The record is looked up again by uid on each request, because the one passed in may have
    // been replaced by then. The callback takes both mutexes, so it must not be run while
    // rebuildTiles or updateRecord holds them.
    tile->pictureSource = [this, uid]
    {
        const std::scoped_lock guard (listMutex, tileMutex);
        const auto* source = findRecord (uid);
        return source != nullptr ? pictures.get (uid, source->pictureData) : juce::Image();
    };
    tile->interactive = isComplete (record);
    tile->setBounds (0, contentHeight, width, 120);
    contentHeight += 120;

    tile->onSelect = [this, storesSelection] (const juce::String& chosen, bool doubleClick)
    {
        // Search results record the click themselves; in brand mode the click is only passed on
        // and selectedUid is left to setSelectedHeadset.
        if (storesSelection)
            selectedUid = chosen;
        tellListeners (chosen, doubleClick);
    };

    // A selected headset that is still incomplete keeps its uid in selectedUid but gets no
    // highlight.
    if (tile->interactive && uid == selectedUid)
        tile->state = TileState::selected;

    addAndMakeVisible (*tile);
    tiles.push_back (std::move (tile));
}

void HeadphoneSelectorComponent::rebuildTiles (const juce::String& key, bool searchMode,
                                               const juce::String& brandFilter)
{
    // Held for the whole rebuild, because addTile reads the records and changes the tiles and the
    // cached pictures must not be fetched halfway.
    const std::scoped_lock guard (listMutex, tileMutex);

    const auto width = getWidth() > 0 ? getWidth() : 420;
    contentHeight = 0;
    removeAllChildren();
    tiles.clear();

    if (! searchMode)
    {
        // A lookup with find leaves the map unchanged for an unknown brand, which simply shows no
        // tiles.
        if (const auto entry = headsets.find (key); entry != headsets.end())
            for (const auto& record : entry->second)
                addTile (record, width, false);
    }
    else
    {
        // Results follow the map's brand-name order, and the stored order within each brand.
        for (const auto& [brand, records] : headsets)
            for (const auto& record : records)
                if (matchesSearch (record, key, brandFilter))
                    addTile (record, width, true);
    }

    if (! tiles.empty())
        tiles.back()->isLast = true;

    setSize (width, contentHeight);

    // Fonts and colours are handed over here, so a font changed later reaches the tiles at the
    // next rebuild.
    for (auto& tile : tiles)
    {
        tile->colours = colours;
        tile->nameFont = nameFont;
        tile->detailFont = detailFont;
    }
}

void HeadphoneSelectorComponent::applyTheme (int theme)
{
    // The colours are also kept in this component, so tiles built later start with the same theme.
    if (! applyHeadsetTileTheme (colours, theme))
        return;

    for (auto& tile : tiles)
    {
        tile->colours = colours;
        tile->repaint();
    }
}

void HeadphoneSelectorComponent::setSelectedHeadset (const juce::String& uid)
{
    // Remembered even when no tile shows the uid: a later rebuild highlights it, and updateRecord
    // compares against it.
    selectedUid = uid;

    for (auto& tile : tiles)
    {
        if (! tile->interactive)
            continue;

        tile->state = tile->uid == uid ? TileState::selected : TileState::normal;
        tile->repaint();
    }
}

// The caller must hold listMutex for as long as it uses the pointer, since setHeadsets replaces
// the records it points into. The first match wins, and an unknown uid gives null.
HeadsetRecord* HeadphoneSelectorComponent::findRecord (const juce::String& uid)
{
    const auto wanted = uid.toStdString();

    for (auto& [brand, records] : headsets)
        for (auto& record : records)
            if (record.uid.value == wanted)
                return &record;

    return nullptr;
}

void HeadphoneSelectorComponent::setHeadsetImage (const juce::String& uid, const juce::MemoryBlock& bytes)
{
    updateRecord (uid,
                  [this, &uid, &bytes] (HeadsetRecord& record)
                  {
                      record.pictureData = bytes;

                      // updateRecord already holds listMutex here, so this keeps the agreed lock
                      // order.
                      const std::scoped_lock tileGuard (tileMutex);
                      // The cache notices a change only by byte count, so without this a new
                      // picture of the same length would still show the old one.
                      pictures.forget (uid);

                      for (auto& tile : tiles)
                      {
                          if (tile->uid != uid)
                              continue;

                          if (! bytes.isEmpty())
                              tile->picture = pictures.get (uid, bytes);

                          // When both EQ responses came first, this is where the tile becomes
                          // selectable.
                          tile->interactive = isComplete (record);
                          tile->repaint();
                      }
                  });
}

void HeadphoneSelectorComponent::setHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left)
{
    updateRecord (uid,
                  [this, &uid, &bytes, left] (HeadsetRecord& record)
                  {
                      (left ? record.leftCorrectionData : record.rightCorrectionData) = bytes;

                      const std::scoped_lock tileGuard (tileMutex);
                      for (auto& tile : tiles)
                          if (tile->uid == uid)
                              tile->interactive = isComplete (record);
                  });
}

// The change runs with listMutex held, so it must not call getHeadsets or updateRecord. An unknown
// uid returns before the change is run.
void HeadphoneSelectorComponent::updateRecord (const juce::String& uid,
                                               const std::function<void (HeadsetRecord&)>& change)
{
    const juce::MessageManagerLock messageLock;
    bool tell = false;

    {
        const std::scoped_lock guard (listMutex);
        auto* record = findRecord (uid);

        if (record == nullptr)
            return;

        change (*record);
        // Tested after the change, so the last missing blob already counts. Another blob for a
        // selected headset that is already complete tells the listeners again.
        tell = isComplete (*record) && uid == selectedUid;
    }

    // Told outside the list's lock: a listener may read the records.
    if (tell)
        tellListeners (selectedUid, false);
}

void HeadphoneSelectorComponent::addListener (HeadphoneSelectorListener* listener)
{
    addOnce (listeners, listener);
}

void HeadphoneSelectorComponent::removeListener (HeadphoneSelectorListener* listener)
{
    removeFrom (listeners, listener);
}

// Works on a copy, last registered first, so listeners may register or leave during the call.
void HeadphoneSelectorComponent::tellListeners (const juce::String& uid, bool doubleClick)
{
    const auto copy = listeners;

    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        (*it)->headphoneSelected (uid, doubleClick);
}

} // namespace ambiro
