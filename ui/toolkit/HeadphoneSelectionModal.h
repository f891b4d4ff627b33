#pragma once

#include "core/WorkerThreads.h"
#include "ui/toolkit/HeadsetCatalogue.h"

#include <atomic>
#include <mutex>

namespace ambiro
{

/** The headset chooser: a brand column, a search field, a grid of headset
    tiles, a "Back" button and a button that leads to the generic profiles.
    It draws its own copy of the brand and headset rows (a HeadsetCatalogue),
    shows the database, pictures and EQ responses it is given as they arrive,
    and tells its menu listeners (the home screen) which headset was chosen.
    Installing downloads into the program's database, and what the engine
    does with them, belong to its owner.

    Message thread, except showDatabase, showAsset and showHeadphoneEq, which
    may come from any thread: they hold modalMutex and change components only
    through operations that take the message-manager lock, or by posting. No
    message-thread code takes modalMutex.
*/
class HeadphoneSelectionModal
    : public juce::Component
    , public BrandSelectorComponent::BrandListener
    , public HeadphoneSelectorComponent::HeadphoneSelectorListener
    , private juce::Timer
{
public:
    class HeadphoneMenuListener
    {
    public:
        virtual ~HeadphoneMenuListener() = default;
        /** The user pressed "Back" (or double-clicked the selected headset). */
        virtual void headphoneMenuClosed() = 0;
        /** A headset was chosen; the listener applies it. */
        virtual void headphoneChosen (const juce::String& uid) = 0;
        /** A new headset database has been installed. */
        virtual void headsetListChanged() = 0;
    };

    HeadphoneSelectionModal (const juce::String& componentName, HeadsetDatabase database);
    ~HeadphoneSelectionModal() override;

    /** Shows the brand and the headset of that uid selected and tells the menu listeners. */
    void selectHeadset (const juce::String& uid);

    /** Reloads the texts, sets the button captions, takes the colours of
        the current theme, lays out and repaints.
    */
    void updateLocalisedTexts();

    /** The colours of the light (0) or dark (1) theme for the lists, their
        tiles and the separator lines; any other value changes nothing. The
        window also takes currentUITheme whenever it is shown.
    */
    void applyTheme (int theme);

    void addMenuListener (HeadphoneMenuListener* listener);
    void removeMenuListener (HeadphoneMenuListener* listener);

    // Component
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Presses and drags on the window's own area move the top-level window, as on every view. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // BrandSelectorComponent::BrandListener
    void brandSelected (const juce::String& name, bool wasSelected) override;

    // HeadphoneSelectorComponent::HeadphoneSelectorListener
    void headphoneSelected (const juce::String& uid, bool doubleClick) override;

    /** Shows a new database's brands and headsets: the selected brand stays,
        the "no internet" message goes for good, and the menu listeners hear
        of the new list. Any thread.
    */
    void showDatabase (const HeadsetDatabase& database);

    /** Shows a brand's logo or a headset's picture that arrived; true when the
        uid is a brand's. Any thread.
    */
    bool showAsset (const juce::String& uid, const juce::MemoryBlock& bytes);

    /** Keeps one side of a headset's EQ response for its tile; false when no
        headset has the uid. Any thread.
    */
    bool showHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left);

    /** Groups the database's headsets under the brands that have any, in
        database order (brands) and by brand name (headsets).
    */
    static void groupByBrand (const HeadsetDatabase& database, std::vector<BrandRecord>& brands,
                              HeadsetsByBrand& headsets)
    {
        HeadsetCatalogue::groupByBrand (database, brands, headsets);
    }

    /** The brand "Click Here" leads to: the database's own name for it, not a
        translation, so that it is found in every language.
    */
    static constexpr const char* genericProfilesBrand = "Other Headsets";

    /** Ticks of the 1 ms timer after the last edit before the grid is filtered. */
    static constexpr int searchDelayTicks = 10;

    /** Runs the pending search now (the timer does this after the delay). */
    void applySearch();

    BrandSelectorComponent& getBrandSelector() noexcept { return *brandSelector; }
    HeadphoneSelectorComponent& getHeadsetSelector() noexcept { return *headsetSelector; }

    juce::Viewport brandViewport { "brandViewport" };
    juce::Viewport headsetViewport { "headsetViewport" };
    juce::TextEditor searchBarEditor { "searchBarEditor" };
    juce::TextButton closeHeadphoneWindowButton { "closeHeadphoneWindowButton" };
    juce::TextButton universalProfileButton { "universalProfileButton" };

    juce::String chosenUid, currentBrand;
    std::atomic<bool> noInternet { false }, reachabilityChecked { false };
    juce::Font titleFont;

    /** Skin drawables drawn first (not owned; none by default). */
    juce::Drawable* background = nullptr;
    juce::Drawable* sidePanel = nullptr;

    /** The state tree whose reachability page the no-internet check reads (may stay invalid). */
    juce::ValueTree stateTree;

    /** Whether the internet can be reached; runs on a worker thread, never on
        the message thread. Replaceable for tests.
    */
    std::function<bool (juce::URL)> reachabilityCheck;

    /** Starts the reachability check on a thread other than the message
        thread; false when it may not start. By default the window's own
        workers, which it waits for when it goes; the program's owner gives it
        threads that shutdown can cut short.
    */
    std::function<bool (std::function<void()>)> startWorker;

    struct Texts
    {
        juce::String noInternet { "No internet connection detected, please reconnect to download headset profiles." };
        juce::String cantFind { "Can't find \nyour headset?" };
        juce::String select { "Select your headset" };
        juce::String loading { "Loading..." };
        juce::String searchHeading { "Search" };
        juce::String back { "Back" };
        juce::String genericProfileButton { "Click Here" };
        juce::String genericProfilesBrand { "Other Headsets" };
    } texts;

    juce::Colour headingColour { 0xffffffff };
    juce::Colour lineColour { 0xff000000 };

private:
    void timerCallback() override;
    void searchTextChanged();
    void showMenuClosed();
    void forwardToWindow (const juce::MouseEvent&, void (juce::Component::*handler) (const juce::MouseEvent&));
    void startReachabilityCheck();
    std::vector<HeadphoneMenuListener*> menuListenersCopy() const;

    std::unique_ptr<BrandSelectorComponent> brandSelector;
    std::unique_ptr<HeadphoneSelectorComponent> headsetSelector;
    std::unique_ptr<juce::Drawable> searchIcon;

    std::mutex modalMutex;
    HeadsetCatalogue catalogue;
    std::vector<HeadphoneMenuListener*> menuListeners;
    int searchTicks = 0;

    // Last, so that a check still running ends before anything it may touch goes.
    WorkerThreads ownWorkers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadphoneSelectionModal)
};

} // namespace ambiro
