#pragma once

#include "core/TutorialDatabase.h"
#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/TutorialComponent.h"
#include "web/ResourceManager.h"

#include <functional>

namespace ambiro
{

/** The tutorials page's widgets: the genre bar and the tile grid, each in a
    viewport, the search field and the no-results line. Message thread only.
*/
class SettingsTutorialsView : public SettingsViewBase
{
public:
    explicit SettingsTutorialsView (juce::ValueTree tree);
    ~SettingsTutorialsView() override;

    void updateLocalisedTexts() override;

    juce::TextEditor tutorialSearchEditor { "tutorialSearchEditor" };
    juce::TextEditor noSearchResultsEditor { "noSearchResultsEditor" };
    juce::Component tileContainer, genreBar;
    juce::Viewport tilesViewport { "tilesViewport" }, genreViewport { "genreViewport" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTutorialsView)
};

/** The tutorials page's behaviour: a tile per shown tutorial, a genre bar
    ("All" and one button per shown section) choosing which tiles show, and a
    search over section, title and name that runs a moment after the last key.
    A click on a tile opens its page in the browser.

    The page follows the resource manager: a new database replaces the old one
    (thumbnails already there are kept) and an arriving picture reaches its
    tiles. Pictures are decoded on a web worker, size-capped, and handed to
    the tiles on the message thread.

    Message thread only, apart from the decoding described.
*/
class SettingsTutorialsViewCon
    : public SettingsTutorialsView
    , public juce::ValueTree::Listener
    , public ResourceManager::ResourceManagerTutorialListener
    , private juce::Timer
{
public:
    /** What the page uses of the program; tests replace them. */
    struct Services
    {
        SettingsPageServices page;

        /** The resource manager to follow; null for none. */
        ResourceManager* resources = nullptr;

        /** Runs the work on a web worker; false when refused. */
        std::function<bool (std::function<void()>)> startWorker;

        static Services makeDefault();
    };

    /** The largest encoded thumbnail that is decoded at all. */
    static constexpr size_t maximumThumbnailBytes = 8 * 1024 * 1024;

    /** The wait after the last key before the search runs. */
    static constexpr int searchDelayMs = 11;

    SettingsTutorialsViewCon (juce::ValueTree tree, Services services);
    ~SettingsTutorialsViewCon() override;

    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    void tutorialAssetLoaded (juce::String tutorialId, juce::MemoryBlock bytes) override;
    void tutorialDatabaseChanged (TutorialDatabase database) override;

    /** Makes one tile per shown tutorial and the genre buttons from the database. */
    void buildTutorialTiles();
    void buildGenreButtons();

    void selectGenre (int index);
    void reselectGenre();
    void clearSearch();
    void runSearch();

    /** True while a typed text waits for its search to run. */
    bool isSearchPending() const { return isTimerRunning(); }

    /** The tiles shown now, in order. */
    juce::Array<TutorialComponent*> getShownTiles() const;

    juce::OwnedArray<TutorialComponent> tiles;
    juce::OwnedArray<juce::TextButton> genreButtons;
    bool searchMode = false;

protected:
    /** The skin styles new tiles and buttons and lays the page out. */
    virtual void tilesChanged() { }

private:
    struct TileInfo
    {
        juce::String section, title, name, id;
    };

    void showTiles (const std::function<bool (const TileInfo&)>& wanted);
    void decodeThumbnail (TutorialComponent& tile, juce::MemoryBlock bytes);
    void timerCallback() override;

    Services services;
    std::vector<TileInfo> tileInfo;
    juce::StringArray sectionNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTutorialsViewCon)
};

} // namespace ambiro
