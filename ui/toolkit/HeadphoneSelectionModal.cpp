/*
 * Connects a brand list, a headset grid and a search field to one HeadsetCatalogue and reports
 * choices to the menu listeners. A click on a brand rebuilds the grid at once, while typing
 * restarts a short timer whose end runs applySearch. New databases, pictures and responses enter
 * through the three show methods, which update the catalogue before the lists. Work that must wait
 * for the message thread is posted with a SafePointer, because the window may be gone when it
 * runs. Painting an empty catalogue starts the internet check.
 */
#include "ui/toolkit/HeadphoneSelectionModal.h"

#include "core/CoreHelpers.h"
#include "core/DatabaseFile.h"
#include "core/Localisation.h"
#include "core/StatePost.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro
{

namespace
{
// A white magnifier on a 640 x 480 canvas.
const char* const searchIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480">
<circle cx="270" cy="200" r="150" fill="none" stroke="#ffffff" stroke-width="50"/>
<line x1="380" y1="310" x2="540" y2="450" stroke="#ffffff" stroke-width="60" stroke-linecap="round"/>
</svg>)";

} // namespace

HeadphoneSelectionModal::HeadphoneSelectionModal (const juce::String& componentName, HeadsetDatabase database)
    : juce::Component (componentName)
{
    if (auto xml = juce::parseXML (juce::String (searchIconSvg)))
        searchIcon = juce::Drawable::createFromSVG (*xml);

    startWorker = [this] (std::function<void()> job) { return ownWorkers.start (std::move (job)); };

    // The catalogue must be filled before the selectors are built, since both take their rows from
    // it.
    catalogue.replace (database);

    brandSelector = std::make_unique<BrandSelectorComponent> (catalogue.brands);
    brandSelector->addListener (this);

    // With an empty database currentBrand stays empty and the grid starts without a brand.
    if (! catalogue.brands.empty())
        currentBrand = databaseTextToString (catalogue.brands.front().name.value);

    headsetSelector = std::make_unique<HeadphoneSelectorComponent> (currentBrand, catalogue.headsets);
    headsetSelector->addListener (this);

    for (auto* viewport : { &brandViewport, &headsetViewport })
    {
        // Only the vertical bar is shown; the third argument keeps vertical scrolling possible
        // when the bar is not there.
        viewport->setScrollBarsShown (true, false, true, false);
        addAndMakeVisible (*viewport);
    }

    // The false leaves ownership with the unique_ptr members, so the viewports do not delete the
    // selectors.
    brandViewport.setViewedComponent (brandSelector.get(), false);
    headsetViewport.setViewedComponent (headsetSelector.get(), false);

    closeHeadphoneWindowButton.onClick = [this] { showMenuClosed(); };
    searchBarEditor.onTextChange = [this] { searchTextChanged(); };
    universalProfileButton.onClick = [this]
    {
        // The field is cleared first so that brandSelected finds no search and shows the whole
        // brand, not just the headsets that match the text.
        searchBarEditor.clear();
        brandSelected (genericProfilesBrand, false);
    };

    // These three positions are set once; resized lays out only the two lists.
    searchBarEditor.setBounds (65, 85, 120, 30);
    closeHeadphoneWindowButton.setBounds (39, 21, 116, 36);
    universalProfileButton.setBounds (39, 540, 116, 36);
    // The built-in English texts serve as captions until updateLocalisedTexts is called.
    closeHeadphoneWindowButton.setButtonText (texts.back);
    universalProfileButton.setButtonText (texts.genericProfileButton);

    addAndMakeVisible (searchBarEditor);
    addAndMakeVisible (closeHeadphoneWindowButton);
    addAndMakeVisible (universalProfileButton);
}

HeadphoneSelectionModal::~HeadphoneSelectionModal()
{
    stopTimer();

    closeHeadphoneWindowButton.setLookAndFeel (nullptr);
    universalProfileButton.setLookAndFeel (nullptr);
    // The selectors are declared after the viewports and so are destroyed before them; the
    // viewports have to let go of them first.
    brandViewport.setViewedComponent (nullptr, false);
    headsetViewport.setViewedComponent (nullptr, false);
}

void HeadphoneSelectionModal::addMenuListener (HeadphoneMenuListener* listener)
{
    // Null and repeated registrations are ignored, so each listener is called once per event and a
    // single removal is enough.
    if (listener != nullptr && std::find (menuListeners.begin(), menuListeners.end(), listener) == menuListeners.end())
        menuListeners.push_back (listener);
}

void HeadphoneSelectionModal::removeMenuListener (HeadphoneMenuListener* listener)
{
    menuListeners.erase (std::remove (menuListeners.begin(), menuListeners.end(), listener), menuListeners.end());
}

std::vector<HeadphoneSelectionModal::HeadphoneMenuListener*> HeadphoneSelectionModal::menuListenersCopy() const
{
    // The copy lets a listener add or remove listeners during a call without upsetting the loop.
    // It is reversed, so the listener added last hears first.
    return { menuListeners.rbegin(), menuListeners.rend() };
}

void HeadphoneSelectionModal::showMenuClosed()
{
    for (auto* listener : menuListenersCopy())
        listener->headphoneMenuClosed();
}

void HeadphoneSelectionModal::updateLocalisedTexts()
{
    texts.noInternet = localise ("HV_HEADSET_MENU_NO_INTERNET_MESSAGE");
    texts.cantFind = localise ("HV_HEADSET_MENU_CANT_FIND_HEADSET_MESSAGE");
    texts.select = localise ("HV_HEADSET_MENU_SELECT_YOUR_HEADSET_MESSAGE");
    texts.loading = localise ("HV_HEADSET_MENU_LOADING_MESSAGE");
    texts.searchHeading = localise ("HV_HEADSET_MENU_SEARCH_EDITOR_DEFAULT");
    texts.back = localise ("HV_HEADSET_MENU_BACK_BUTTON");
    texts.genericProfileButton = localise ("HV_HEADSET_MENU_GENERIC_PROFILE_BUTTON");
    texts.genericProfilesBrand = localise ("HV_HEADSET_MENU_GENERIC_PROFILES_MESSAGE");

    // The buttons keep their own caption, so a new text must be handed to them; the texts drawn by
    // paint are picked up by the repaint.
    closeHeadphoneWindowButton.setButtonText (texts.back);
    universalProfileButton.setButtonText (texts.genericProfileButton);
    applyTheme (currentUITheme);
    resized();
    repaint();
}

void HeadphoneSelectionModal::applyTheme (int theme)
{
    if (theme != UIThemes::light && theme != UIThemes::dark)
        return;

    // Black lines vanish on the dark theme's near-black panel.
    lineColour = theme == UIThemes::dark ? QuenorPalette::grey3B : QuenorPalette::black;
    brandSelector->applyTheme (theme);
    headsetSelector->applyTheme (theme);
    repaint();
}

void HeadphoneSelectionModal::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The brand list leaves 150 pixels free above and below: in a window of 900 x 600 it is 200 x
    // 300 and the grid is 700 x 475. In a window too small for that, jmax stops the sizes at zero
    // instead of letting them go negative.
    brandViewport.setBounds (0, 150, 200, juce::jmax (0, h - 300));
    // Comes after setBounds because the visible width depends on the viewport's new size.
    brandSelector->setSize (brandViewport.getMaximumVisibleWidth(), brandSelector->contentHeight);
    headsetViewport.setBounds (200, 125, juce::jmax (0, w - 200), juce::jmax (0, h - 125));

    // The grid fills the visible width; its tiles follow on the next rebuild.
    const auto gridWidth = headsetViewport.getMaximumVisibleWidth();
    // Skipped before the viewport has a width and when the width is unchanged. Otherwise the tiles
    // already built are widened at once and keep their heights.
    if (gridWidth > 0 && gridWidth != headsetSelector->getWidth())
    {
        headsetSelector->setSize (gridWidth, headsetSelector->getHeight());
        for (auto& tile : headsetSelector->getTiles())
            tile->setSize (gridWidth, tile->getHeight());
    }
}

void HeadphoneSelectionModal::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    for (auto* drawable : { background, sidePanel })
        if (drawable != nullptr)
            drawable->draw (g, 1.0f);

    if (searchIcon != nullptr)
        searchIcon->drawWithin (g, { 23.0f, 90.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (lineColour);
    g.drawLine (20.0f, 115.0f, 180.0f, 115.0f, 1.5f);
    g.drawLine (20.0f, h - 140.0f, 180.0f, h - 140.0f, 1.5f);
    g.drawLine (200.0f, 0.0f, 200.0f, h, 2.0f);

    g.setColour (headingColour);
    g.setFont (titleFont);
    // While there is search text the heading names the search, as the results need not belong to
    // currentBrand.
    g.drawText (searchBarEditor.isEmpty() ? currentBrand : texts.searchHeading,
                juce::Rectangle<float> (215.0f, 90.0f, w - 200.0f, 25.0f), juce::Justification::bottomLeft, true);

    g.setFont (brandSelector->getFont());
    g.drawMultiLineText (texts.cantFind, 25, (int) h - 110, 150, juce::Justification::horizontallyCentred);

    if (catalogue.headsets.empty())
    {
        // The exchange lets only the first paint that finds an empty catalogue start the check;
        // later paints see the flag set and go on, however often the window is redrawn.
        if (! noInternet.load() && ! reachabilityChecked.exchange (true))
        {
            // The check blocks for seconds: never here, never on this thread.
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<HeadphoneSelectionModal> (this)]
                {
                    if (safe != nullptr)
                        safe->startReachabilityCheck();
                });
        }

        // The loading text stays until a database arrives or the check fails.
        g.drawText (noInternet.load() ? texts.noInternet : texts.loading, juce::Rectangle<float> (300, 200, 200, 50),
                    juce::Justification::centred, true);
    }
}

void HeadphoneSelectionModal::forwardToWindow (const juce::MouseEvent& event,
                                               void (juce::Component::*handler) (const juce::MouseEvent&))
{
    auto* window = getTopLevelComponent();
    // When this component is itself the top-level one, forwarding would call the same handler
    // again without end. The event is passed on unchanged, so its position is still relative to
    // this component.
    if (window != nullptr && window != this)
        (window->*handler) (event);
}

void HeadphoneSelectionModal::mouseDown (const juce::MouseEvent& event)
{
    forwardToWindow (event, &juce::Component::mouseDown);
}

void HeadphoneSelectionModal::mouseDrag (const juce::MouseEvent& event)
{
    forwardToWindow (event, &juce::Component::mouseDrag);
}

void HeadphoneSelectionModal::mouseUp (const juce::MouseEvent& event)
{
    forwardToWindow (event, &juce::Component::mouseUp);
}

void HeadphoneSelectionModal::startReachabilityCheck()
{
    // The function, the page and the starter are copied here on the message thread, so the job
    // itself reads no member of the window.
    auto check = reachabilityCheck;
    if (check == nullptr)
        check = [] (juce::URL page) { return isInternetReachable (page); };

    const auto page = getReachabilityTestPage (stateTree);
    const juce::Component::SafePointer<HeadphoneSelectionModal> safe (this);

    const auto start = startWorker;
    // Without a starter no check takes place, and since reachabilityChecked is already set, paint
    // does not ask again.
    if (start == nullptr)
        return;

    start (
        [check, page, safe]
        {
            const auto reachable = check (page);

            runOnMessageThread (
                [safe, reachable]
                {
                    // The pointer is tested only here, on the message thread, where components are
                    // deleted. A reachable network changes nothing, as the database may still be
                    // on its way.
                    if (safe == nullptr || reachable)
                        return;

                    // A database that arrived meanwhile has cleared the flag for good.
                    if (safe->catalogue.headsets.empty())
                    {
                        safe->noInternet = true;
                        safe->repaint();
                    }
                });
        });
}

void HeadphoneSelectionModal::searchTextChanged()
{
    headsetViewport.setViewPosition (0, 0);

    // Typing removes the brand highlight because the search is not tied to one brand; currentBrand
    // is kept, so emptying the field brings that brand back.
    if (searchBarEditor.isEmpty())
        brandSelector->setSelectedBrand (currentBrand, false);
    else
        brandSelector->setSelectedBrand ({}, false);

    // Each edit sets the count back to zero. A timer already running is left to run, so quick
    // typing leads to one rebuild after the last key.
    searchTicks = 0;
    if (! isTimerRunning())
        startTimer (1);

    repaint();
}

void HeadphoneSelectionModal::timerCallback()
{
    // The first ten ticks only count up to searchDelayTicks; the eleventh runs the search.
    if (searchTicks < searchDelayTicks)
    {
        ++searchTicks;
        return;
    }

    applySearch();
}

void HeadphoneSelectionModal::applySearch()
{
    // Stopping first makes this the only run for the pending edit, also when it is called directly
    // before the delay is over.
    stopTimer();
    searchTicks = 0;

    if (searchBarEditor.isEmpty())
        headsetSelector->rebuildTiles (currentBrand, false);
    else
        headsetSelector->rebuildTiles (searchBarEditor.getText(), true);
}

void HeadphoneSelectionModal::brandSelected (const juce::String& name, bool wasSelected)
{
    headsetViewport.setViewPosition (0, 0);
    // Stored during a search too, so the brand clicked last is the one shown when the field is
    // emptied.
    currentBrand = name;

    if (! searchBarEditor.isEmpty())
    {
        brandSelector->setSelectedBrand (name, wasSelected);
        // During a search the clicked brand's name goes along with the text. A click on a brand
        // that was already selected passes an empty name instead.
        headsetSelector->rebuildTiles (searchBarEditor.getText(), true, wasSelected ? juce::String() : name);
    }
    else
    {
        // Outside a search wasSelected is not used: a second click on the brand leaves it
        // selected.
        brandSelector->setSelectedBrand (name, false);
        headsetSelector->rebuildTiles (name, false);
    }

    repaint();
}

void HeadphoneSelectionModal::headphoneSelected (const juce::String& uid, bool doubleClick)
{
    // Posted so that the tile's click handler has returned before the lists change and the
    // listeners act. The uid is captured by value because the caller's reference may be gone by
    // then.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HeadphoneSelectionModal> (this), uid, doubleClick]
        {
            if (safe == nullptr)
                return;

            safe->headsetSelector->setSelectedHeadset (uid);
            safe->searchBarEditor.clear();

            for (auto* listener : safe->menuListenersCopy())
                listener->headphoneChosen (uid);

            // A listener may delete the window, so the pointer is tested again after each round of
            // calls.
            if (safe == nullptr)
                return;

            if (doubleClick)
                safe->showMenuClosed();

            // Set last: while the listeners run, chosenUid still holds the previous choice.
            // selectHeadset sets it before calling them.
            if (safe != nullptr)
                safe->chosenUid = uid;
        });
}

// An unknown uid changes nothing and calls no listener. The loops do not stop at a match, so a uid
// listed twice is announced twice and the later brand stays shown.
void HeadphoneSelectionModal::selectHeadset (const juce::String& uid)
{
    const auto wanted = uid.toStdString();

    for (const auto& [brandName, records] : catalogue.headsets)
    {
        for (const auto& record : records)
        {
            if (record.uid.value != wanted)
                continue;

            const auto brand = databaseTextToString (record.brand.value);

            for (const auto& tile : brandSelector->getTiles())
            {
                // Every other tile goes back to normal, which removes the earlier highlight;
                // selectedBrand is then set to agree with the tiles.
                tile->state = tile->name == brand ? TileState::selected : TileState::normal;
                tile->repaint();
            }
            brandSelector->selectedBrand = brand;

            // The grid must hold the brand's tiles before one of them can be marked as selected.
            headsetSelector->rebuildTiles (brand, false);
            currentBrand = brand;
            headsetSelector->setSelectedHeadset (uid);
            chosenUid = uid;

            for (auto* listener : menuListenersCopy())
                listener->headphoneChosen (uid);
        }
    }
}

void HeadphoneSelectionModal::visibilityChanged()
{
    // Hiding the window leaves its lists alone; each showing rebuilds the grid for currentBrand.
    if (! isVisible())
        return;

    // The theme may have changed while the window was hidden.
    applyTheme (currentUITheme);
    headsetSelector->rebuildTiles (currentBrand, false);
}

bool HeadphoneSelectionModal::showAsset (const juce::String& uid, const juce::MemoryBlock& bytes)
{
    // Keeps the three show methods from overlapping. It is held while waiting for the message
    // thread below, so a message-thread method that took this mutex could deadlock with it.
    const std::scoped_lock guard (modalMutex);
    const auto wanted = uid.toStdString();
    const auto isBrand = catalogue.isBrand (wanted);
    catalogue.setPicture (wanted, bytes);

    // A uid that is not a brand's is treated as a headset's, so false does not prove that a
    // headset has it.
    if (! isBrand)
    {
        headsetSelector->setHeadsetImage (uid, bytes);
        return false;
    }

    for (const auto& tile : brandSelector->getTiles())
    {
        if (tile->uid != uid)
            continue;

        tile->setLogoData (bytes);

        // Taken after the mutex and only for the tile's state and repaint, which belong to the
        // message thread.
        const juce::MessageManagerLock messageLock;
        if (tile->name == brandSelector->selectedBrand)
        {
            tile->state = TileState::selected;
            tile->repaint();
        }
    }

    return true;
}

bool HeadphoneSelectionModal::showHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left)
{
    const std::scoped_lock guard (modalMutex);

    // The catalogue decides whether the uid exists; for an unknown one the grid is not touched.
    if (! catalogue.setCorrection (uid.toStdString(), bytes, left))
        return false;

    headsetSelector->setHeadphoneEq (uid, bytes, left);
    return true;
}

void HeadphoneSelectionModal::showDatabase (const HeadsetDatabase& database)
{
    const std::scoped_lock guard (modalMutex);
    // Cleared before the rows change, so the old message is not drawn over the new state.
    noInternet = false;

    // The rows are grouped from the new database; their blobs follow as the
    // assets arrive.
    catalogue.replace (database);
    brandSelector->setBrands (catalogue.brands);

    // A selected brand is kept. With none selected the first brand of the new database is used,
    // and with no brands at all the name stays empty.
    const auto brand = brandSelector->selectedBrand.isNotEmpty() || catalogue.brands.empty()
                           ? brandSelector->selectedBrand
                           : databaseTextToString (catalogue.brands.front().name.value);
    headsetSelector->setHeadsets (catalogue.headsets, brand);

    // The listeners are called later on the message thread, when the posting method's hold on
    // modalMutex does not cover them.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HeadphoneSelectionModal> (this)]
        {
            if (safe == nullptr)
                return;

            safe->repaint();

            for (auto* listener : safe->menuListenersCopy())
                listener->headsetListChanged();
        });
}

} // namespace ambiro
