/*
 * Turns the shared tutorial database into a page of clickable tiles that can be narrowed by genre
 * or by search. Tiles and their search data sit in two lists with matching indexes, and genre
 * button 0 stands for everything while button n stands for section n - 1. Genre choice and search
 * both work by switching tile visibility through showTiles(), and each cancels the other's marks.
 * Whenever the database is replaced, tiles are rebuilt first, then the buttons, and then the
 * stored genre is selected again, because new tiles start hidden. Pictures take a side path:
 * decoded on a worker, then handed back to the message thread.
 */
#include "ui/settings/SettingsTutorialsView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/toolkit/ComponentPosts.h"
#include "web/WebWorkers.h"

namespace ambiro
{

namespace K = StateKeys;

namespace
{
bool containsIgnoringCase (const juce::String& text, const juce::String& query)
{
    return text.toLowerCase().contains (query.toLowerCase());
}

juce::String textOf (const std::string& value)
{
    return juce::String::fromUTF8 (value.c_str());
}

/** The thumbnail's three looks: plain, lighter under the mouse, darker while pressed. */
void setThumbnail (TutorialComponent& tile, const juce::Image& image)
{
    // The button keeps its own size and scales the picture into it with its proportions kept, so a
    // thumbnail of another size does not disturb the layout.
    tile.thumbnailButton.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 0.8f,
                                    juce::Colour (0x33555555), image, 0.8f, juce::Colour (0x331c1c1c));
}
} // namespace

//==============================================================================
SettingsTutorialsView::SettingsTutorialsView (juce::ValueTree treeToUse) : SettingsViewBase (std::move (treeToUse))
{
    setName ("view" + juce::String (settingsTutorialsView));
    setUpReadOnlyTextEditor (noSearchResultsEditor);

    // False keeps ownership here: both contents are members of the view, and a viewport that
    // deleted them would destroy them twice.
    tilesViewport.setViewedComponent (&tileContainer, false);
    tilesViewport.setScrollBarsShown (true, false);
    genreViewport.setViewedComponent (&genreBar, false);
    genreViewport.setScrollBarsShown (false, true);

    addAndMakeVisible (tutorialSearchEditor);
    // Added hidden; runSearch() shows it when nothing matches.
    addChildComponent (noSearchResultsEditor);
    addAndMakeVisible (tilesViewport);
    addAndMakeVisible (genreViewport);
    updateLocalisedTexts();
}

SettingsTutorialsView::~SettingsTutorialsView() = default;

void SettingsTutorialsView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("STU_HEADLINE_LABEL"), juce::dontSendNotification);
    tutorialSearchEditor.setTextToShowWhenEmpty (localise ("STU_SEARCH_EDITOR_DEFAULT"), juce::Colour (0xffffffff));
    tutorialSearchEditor.repaint();
    noSearchResultsEditor.setText (localise ("STU_NO_RESULTS_EDITOR"), false);
}

//==============================================================================
SettingsTutorialsViewCon::Services SettingsTutorialsViewCon::Services::makeDefault()
{
    Services s;
    s.page = SettingsPageServices::makeDefault();
    s.resources = &ResourceManager::getInstance();
    s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
    return s;
}

SettingsTutorialsViewCon::SettingsTutorialsViewCon (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsTutorialsView (std::move (treeToUse)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsTutorialsView, services.page);

    tutorialSearchEditor.onTextChange = [this]
    {
        // Only the last text is searched: each key restarts the wait.
        if (tutorialSearchEditor.isEmpty())
        {
            stopTimer();
            reselectGenre();
        }
        else
        {
            startTimer (searchDelayMs);
        }
    };

    if (services.resources != nullptr)
        services.resources->addTutorialListener (this);

    // The tilesChanged() reached from both builders is this class's empty version during
    // construction, so a derived skin has to style and lay out the first tiles itself. No genre is
    // selected yet; that happens when the page becomes visible.
    buildTutorialTiles();
    buildGenreButtons();
}

SettingsTutorialsViewCon::~SettingsTutorialsViewCon()
{
    stopTimer();
    tree.removeListener (this);

    if (services.resources != nullptr)
        services.resources->removeTutorialListener (this);
}

void SettingsTutorialsViewCon::visibilityChanged()
{
    if (! isVisible())
        return;

    refreshUpdateBadge();
    updateLocalisedTexts();
    // Also empties the search field, so the page reopens on the stored genre and not on an old
    // search.
    reselectGenre();
}

void SettingsTutorialsViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (! (key == K::DriverUpdateMessage || key == K::AmbiroUpdateMessage || key == K::TEMP_ambiroUpdateInProgress
           || key == K::EnableSonar))
        return;

    // The key is captured by value because the reference may be gone by the time the posted work
    // runs.
    runOnMessageThreadWhileAlive (*this, [this, key] { followFrameKey (key); });
}

//==============================================================================
void SettingsTutorialsViewCon::buildTutorialTiles()
{
    clearSearch();
    tiles.clear();
    tileInfo.clear();
    sectionNames.clear();

    const auto& database = getTutorialDatabase();

    // Hidden sections are listed too, which keeps these indexes in line with the genre buttons.
    // Their tutorials therefore get tiles and appear under the first button.
    for (const auto& section : database.sections)
        sectionNames.add (textOf (section.name.value));

    // One tile per shown tutorial of a known section, grouped by section in file order.
    for (const auto& sectionName : sectionNames)
    {
        for (const auto& tutorial : database.tutorials)
        {
            // Sections are matched by name, so a tutorial whose section is not in the database
            // gets no tile.
            if (! tutorial.shown.value || textOf (tutorial.section.value) != sectionName)
                continue;

            auto* tile = tiles.add (std::make_unique<TutorialComponent> ("tutorial" + juce::String (tiles.size())));
            tile->name = textOf (tutorial.name.value);
            tile->url = textOf (tutorial.link.value);
            tile->category = sectionName;
            tile->showTitle = false;
            tile->titleEditor.setText (tutorial.titleShown.value ? textOf (tutorial.title.value) : juce::String(), false);
            tile->thumbnailButton.onClick = [this, url = tile->url]
            {
                if (services.page.openUrl != nullptr)
                    services.page.openUrl (url);
            };

            // Must be added together with the tile to keep the indexes equal. The title is kept
            // even when the tile does not display it, so a search still finds it.
            tileInfo.push_back ({ sectionName, textOf (tutorial.title.value), tile->name, textOf (tutorial.id.value) });
            tileContainer.addChildComponent (tile);
            // The title editor is a sibling of its tile, not a child, which is why showTiles() has
            // to switch it separately.
            tileContainer.addChildComponent (tile->titleEditor);

            if (tutorial.pictureData.getSize() > 0)
                decodeThumbnail (*tile, tutorial.pictureData);
        }
    }

    tilesChanged();
}

void SettingsTutorialsViewCon::buildGenreButtons()
{
    genreButtons.clear();

    const auto addButton = [this] (const juce::String& text, bool shown)
    {
        // Taken before the button is added, so it equals the button's own position.
        const auto index = genreButtons.size();
        auto* button = genreButtons.add (std::make_unique<juce::TextButton> (text));
        button->onClick = [this, index] { selectGenre (index); };
        genreBar.addChildComponent (button);
        // A hidden section keeps its button and its place; skipping it would shift the index of
        // every later section.
        button->setVisible (shown);
    };

    addButton (localise ("STU_ALL_SECTION_BUTTON"), true);

    for (const auto& section : getTutorialDatabase().sections)
        addButton (textOf (section.name.value), section.shown.value);

    tilesChanged();
}

void SettingsTutorialsViewCon::showTiles (const std::function<bool (const TileInfo&)>& wanted)
{
    for (int i = 0; i < tiles.size(); ++i)
    {
        const auto shown = wanted (tileInfo[(size_t) i]);
        tiles[i]->setVisible (shown);
        tiles[i]->titleEditor.setVisible (shown);
    }
}

void SettingsTutorialsViewCon::selectGenre (int index)
{
    for (int i = 0; i < genreButtons.size(); ++i)
        genreButtons[i]->setToggleState (i == index, juce::dontSendNotification);

    // Index 2 selects sectionNames[1]. The lambda below may hold the name by reference because
    // showTiles() has finished with it before returning.
    const auto section = index > 0 && index <= sectionNames.size() ? sectionNames[index - 1] : juce::String();
    showTiles ([index, &section] (const TileInfo& info) { return index == 0 || info.section == section; });

    clearSearch();
    tree.setProperty (K::SelectedTutorialIdx, index, nullptr);
    tilesViewport.setViewPosition (0, 0);
    tilesChanged();
}

void SettingsTutorialsViewCon::reselectGenre()
{
    if (genreButtons.isEmpty())
        return;

    // The index may come from an earlier database. With 5 stored and only three sections there are
    // four buttons, so the page falls back to button 0.
    const int index = tree.getProperty (K::SelectedTutorialIdx, 0);

    if (index >= 0 && index < genreButtons.size())
    {
        selectGenre (index);
        return;
    }

    selectGenre (0);
}

void SettingsTutorialsViewCon::clearSearch()
{
    searchMode = false;
    stopTimer();

    // Sends no change message. Otherwise onTextChange would see an empty field and call
    // reselectGenre(), which inside selectGenre() would bring back the previously stored index.
    if (tutorialSearchEditor.getText().isNotEmpty())
        tutorialSearchEditor.setText ({}, false);

    noSearchResultsEditor.setVisible (false);
}

void SettingsTutorialsViewCon::runSearch()
{
    const auto query = tutorialSearchEditor.getText();

    // Looks through every tile, whatever genre was chosen before.
    showTiles ([&query] (const TileInfo& info)
               {
                   return (info.section.isNotEmpty() && containsIgnoringCase (info.section, query))
                          || containsIgnoringCase (info.title, query) || containsIgnoringCase (info.name, query);
               });

    // Only the marks are cleared. SelectedTutorialIdx stays, so emptying the field returns to the
    // genre chosen before the search.
    for (auto* button : genreButtons)
        button->setToggleState (false, juce::dontSendNotification);

    searchMode = true;
    // Has to follow showTiles(), since getShownTiles() reads the visibility set there.
    noSearchResultsEditor.setVisible (getShownTiles().isEmpty());
    tilesViewport.setViewPosition (0, 0);
    tilesChanged();
}

void SettingsTutorialsViewCon::timerCallback()
{
    // A JUCE timer repeats until stopped; this makes it fire once for each pause in typing.
    stopTimer();
    runSearch();
}

juce::Array<TutorialComponent*> SettingsTutorialsViewCon::getShownTiles() const
{
    juce::Array<TutorialComponent*> shown;

    for (auto* tile : tiles)
        if (tile->isVisible())
            shown.add (tile);

    return shown;
}

//==============================================================================
void SettingsTutorialsViewCon::decodeThumbnail (TutorialComponent& tile, juce::MemoryBlock bytes)
{
    // Too large to be a thumbnail: never decoded.
    if (bytes.getSize() > maximumThumbnailBytes || services.startWorker == nullptr)
        return;

    // The worker owns its bytes and only carries the safe pointer along; it does not touch the
    // tile. If the work is refused, the tile simply stays without this picture.
    services.startWorker (
        [safe = juce::Component::SafePointer<TutorialComponent> (&tile), bytes = std::move (bytes)]
        {
            const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

            // Data that is no readable image gives an invalid one and is dropped, as is a picture
            // with too long a side.
            if (! image.isValid() || image.getWidth() > TutorialComponent::maximumThumbnailSide
                || image.getHeight() > TutorialComponent::maximumThumbnailSide)
                return;

            juce::MessageManager::callAsync (
                [safe, image]
                {
                    // A rebuild may have deleted the tile during decoding, in which case the late
                    // picture is discarded.
                    if (safe != nullptr)
                        setThumbnail (*safe, image);
                });
        });
}

void SettingsTutorialsViewCon::tutorialAssetLoaded (juce::String tutorialId, juce::MemoryBlock bytes)
{
    const auto id = tutorialId.toStdString();

    for (auto& tutorial : getTutorialDatabase().tutorials)
        if (tutorial.id.value == id)
            tutorial.pictureData = bytes;

    for (int i = 0; i < tiles.size(); ++i)
        if (tileInfo[(size_t) i].id == tutorialId)
            decodeThumbnail (*tiles[i], bytes);
}

void SettingsTutorialsViewCon::tutorialDatabaseChanged (TutorialDatabase database)
{
    // Thumbnails already loaded stay with their tutorials.
    auto& current = getTutorialDatabase();

    for (auto& tutorial : database.tutorials)
        for (const auto& old : current.tutorials)
            if (old.id.value == tutorial.id.value && tutorial.pictureData.getSize() == 0)
                tutorial.pictureData = old.pictureData;

    // Replaces the shared database itself, so the builders below read the new content; `database`
    // must not be used after the move.
    current = std::move (database);
    buildTutorialTiles();
    buildGenreButtons();
    reselectGenre();
}

} // namespace ambiro
