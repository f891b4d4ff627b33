// The tutorials page: genres (shown and hidden sections, hidden tutorials),
// the search over section, title and name with its short wait, no results, a
// genre click ending the search, an out-of-range genre index, an odd count,
// thirty tiles all fitting at full size, thumbnails decoded off the message
// thread and kept by a new database, a tile opening its page; looks in both
// themes and languages (PNG artefacts and a contact sheet: look at them).

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/settings/QuenorSettingsTutorialsView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/WebWorkers.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace K = StateKeys;

namespace
{
// Gives a thumbnail as the encoded bytes that tutorialAssetLoaded() takes. The width of 160 is
// checked again once the page has decoded it.
juce::MemoryBlock makePng (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 160, 90, true);
    juce::Graphics (image).fillAll (colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Id and name are the same text, and the title contains it too, so a search for the section's name
// matches whichever of them is looked at.
TutorialSectionRecord section (const std::string& name, bool shown)
{
    TutorialSectionRecord s;
    s.name.value = name;
    s.title.value = name + " games";
    s.shown.value = shown;
    s.id.value = name;
    return s;
}

// The name is built from the id and differs from the title, so a query such as "NAME-T3" can match
// by name alone. The link ends in the id, which shows which tile was opened.
TutorialRecord tutorial (const std::string& id, const std::string& sectionName, const std::string& title,
                         bool shown = true)
{
    TutorialRecord t;
    t.id.value = id;
    t.name.value = "name-" + id;
    t.section.value = sectionName;
    t.title.value = title;
    t.link.value = "https://www.ambiro.com/tutorials/" + id;
    t.shown.value = shown;
    t.titleShown.value = true;
    return t;
}

// Of the six tutorials four get a tile: t5 is not shown and t6 names a section that does not
// exist. t4 keeps its tile although its section is hidden. Tiles are grouped in section order, so
// they run t1, t3, t2, t4, and tests that use a tile's index rely on this.
TutorialDatabase makeDatabase()
{
    TutorialDatabase database;
    database.sections = { section ("Shooter", true), section ("Racing", true), section ("Secret", false) };
    database.tutorials = {
        tutorial ("t1", "Shooter", "Night Raid"),   tutorial ("t2", "Racing", "Desert Rally"),
        tutorial ("t3", "Shooter", "Harbour Siege"), tutorial ("t4", "Secret", "Hidden Section Game"),
        tutorial ("t5", "Shooter", "Not Shown", false), tutorial ("t6", "Nowhere", "No Such Section"),
    };
    return database;
}

// The page takes its tutorials from the database behind getTutorialDatabase(), which all tests in
// the program share. SetUp() fills it, a test that wants other contents changes it before show(),
// and TearDown() empties it again.
class TutorialsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        getTutorialDatabase() = makeDatabase();
        // Index 0 is the "All" button; the sections follow from 1 in the database's order.
        tree.setProperty (K::SelectedTutorialIdx, 0, nullptr);
        tree.setProperty (K::UITheme, 1, nullptr);
    }

    void TearDown() override
    {
        // The page goes first, so that messages still queued are handled without it. The workers
        // are joined before the database is emptied, so none of them is still running when the
        // next test starts.
        page.reset();
        pumpMessages (20);
        joinWebWorkers();
        getTutorialDatabase() = {};
    }

    QuenorSettingsTutorialsView& show()
    {
        SettingsTutorialsViewCon::Services s;
        s.page.openUrl = [this] (const juce::String& url)
        {
            opened.add (url);
            return true;
        };
        // Thumbnail decoding runs on a real worker thread, so tests have to wait for a picture
        // instead of expecting it straight after the bytes are handed over.
        s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
        page = std::make_unique<QuenorSettingsTutorialsView> (tree, s);
        page->setVisible (true);
        return *page;
    }

    // Titles come in the order of the tiles, so comparing the list checks the order as well as the
    // selection.
    juce::StringArray shownTitles() const
    {
        juce::StringArray titles;
        for (auto* tile : page->getShownTiles())
            titles.add (tile->titleEditor.getText());
        return titles;
    }

    // Needs a page from show(). If the search does not finish within the limit, nothing fails
    // here; the caller's checks then see the old tiles.
    void type (const juce::String& text)
    {
        page->tutorialSearchEditor.setText (text, true);

        // The editor tells of the change by a message; the search runs a
        // moment after it (on a loaded machine later).
        pumpMessages (20);
        // Without the pump before it this wait could end at once, because no search is pending
        // until the page has heard of the new text.
        pumpMessagesUntil ([this] { return ! page->isSearchPending(); }, 5000);
        pumpMessages (10);
    }

    juce::ValueTree tree { K::root };
    std::unique_ptr<QuenorSettingsTutorialsView> page;
    juce::StringArray opened;
};
} // namespace

TEST_F (TutorialsPage, GenresShowTheirTiles)
{
    auto& p = show();
    // One button for "All" and one for each of the three sections. The hidden section has a button
    // too, only not a visible one, so button numbers stay one ahead of section numbers.
    ASSERT_EQ (p.genreButtons.size(), 4);
    EXPECT_EQ (p.genreButtons[0]->getButtonText(), "All");
    EXPECT_TRUE (p.genreButtons[1]->isVisible());
    EXPECT_FALSE (p.genreButtons[3]->isVisible()) << "a hidden section has no shown button";
    EXPECT_EQ (p.tiles.size(), 4) << "no tile for a hidden tutorial or one of no section";

    EXPECT_EQ (shownTitles(), juce::StringArray ("Night Raid", "Harbour Siege", "Desert Rally", "Hidden Section Game"));
    EXPECT_TRUE (p.genreButtons[0]->getToggleState());

    p.genreButtons[1]->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (shownTitles(), juce::StringArray ("Night Raid", "Harbour Siege"));
    EXPECT_EQ ((int) tree[K::SelectedTutorialIdx], 1);
    EXPECT_TRUE (p.genreButtons[1]->getToggleState());
    EXPECT_FALSE (p.genreButtons[0]->getToggleState());

    // An index the page does not have shows "All" and is reset.
    for (const auto index : { 9, -1 })
    {
        tree.setProperty (K::SelectedTutorialIdx, index, nullptr);
        p.reselectGenre();
        EXPECT_EQ ((int) tree[K::SelectedTutorialIdx], 0);
        EXPECT_EQ (shownTitles().size(), 4);
    }

    // The loop above left "All" selected, so the first tile is t1, whose link is expected below.
    p.getShownTiles()[0]->thumbnailButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (opened, juce::StringArray ("https://www.ambiro.com/tutorials/t1"));
}

TEST_F (TutorialsPage, SearchFindsBySectionTitleOrNameWhateverTheCase)
{
    auto& p = show();

    struct Case
    {
        const char* query;
        juce::StringArray titles;
    };

    // The queries cover section, title, name and no match, in another case where it matters.
    // "SHOOTER" must not bring up t5, which is in that section but not shown. All run on the same
    // page, so each search also has to replace the result of the one before.
    const Case cases[] = {
        { "SHOOTER", { "Night Raid", "Harbour Siege" } },
        { "rally", { "Desert Rally" } },
        { "NAME-T3", { "Harbour Siege" } },
        { "zzz", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        type (c.query);
        EXPECT_TRUE (p.searchMode);
        EXPECT_EQ (shownTitles(), c.titles);
        EXPECT_EQ (p.noSearchResultsEditor.isVisible(), c.titles.isEmpty());

        // A search looks through all sections, so no genre may appear selected meanwhile.
        for (auto* button : p.genreButtons)
            EXPECT_FALSE (button->getToggleState());
    }

    EXPECT_EQ (p.noSearchResultsEditor.getText(), localise ("STU_NO_RESULTS_EDITOR"));

    // An empty field shows the genre again.
    type ({});
    EXPECT_FALSE (p.searchMode);
    EXPECT_EQ (shownTitles().size(), 4);

    // A genre click ends the search and clears the field.
    type ("rally");
    // Button 2 is Racing, whose only tile is also the one the search had found; the cleared field
    // and searchMode tell the two states apart.
    p.genreButtons[2]->triggerClick();
    pumpMessages (20);
    EXPECT_FALSE (p.searchMode);
    EXPECT_TRUE (p.tutorialSearchEditor.isEmpty());
    EXPECT_EQ (shownTitles(), juce::StringArray ("Desert Rally"));
}

TEST_F (TutorialsPage, OnlyTheLastTextIsSearched)
{
    auto& p = show();
    // No messages are pumped between the three texts, so no search can run before the last is set.
    // A search for "n" would show up in the result, as it matches all four tiles through their
    // "name-" names.
    p.tutorialSearchEditor.setText ("n", true);
    p.tutorialSearchEditor.setText ("ni", true);
    EXPECT_FALSE (p.searchMode) << "not before the short wait";
    p.tutorialSearchEditor.setText ("nig", true);
    pumpMessages (20);
    EXPECT_TRUE (pumpMessagesUntil ([&p] { return ! p.isSearchPending(); }, 5000));
    EXPECT_EQ (shownTitles(), juce::StringArray ("Night Raid"));
}

TEST_F (TutorialsPage, EveryRowFitsAtFullSize)
{
    // An odd count that leaves a half-filled last row, and a count large enough for fifteen rows
    // of two.
    for (const auto count : { 3, 30 })
    {
        SCOPED_TRACE (count);
        auto database = makeDatabase();
        database.tutorials.clear();

        for (int i = 0; i < count; ++i)
            database.tutorials.push_back (tutorial ("n" + std::to_string (i), "Racing", "Game " + std::to_string (i)));

        // Must be set before show(), which builds the tiles from it. With "All" selected every new
        // tutorial is shown.
        getTutorialDatabase() = database;
        auto& p = show();
        const auto shown = p.getShownTiles();
        ASSERT_EQ (shown.size(), count);

        for (auto* tile : shown)
        {
            EXPECT_EQ (tile->getHeight(), 80);
            EXPECT_GE (tile->titleEditor.getHeight(), 28);
            EXPECT_LE (tile->titleEditor.getBottom(), p.tileContainer.getHeight()) << "inside the grid";
        }

        // An odd count leaves the last row with its left tile only.
        if (count % 2 == 1)
        {
            // Three tiles in two columns put the third alone in the left column, which starts at x
            // 2.
            EXPECT_EQ (shown.getLast()->getX(), 2);
        }

        // One title height can stand for the whole grid because these titles are all equally
        // short.
        EXPECT_EQ (p.tileContainer.getHeight(),
                   QuenorSettingsTutorialsView::gridHeight (count, shown[0]->titleEditor.getHeight()));
        // Drops this round's page before the database is replaced for the next.
        page.reset();
    }
}

TEST_F (TutorialsPage, ThumbnailsArriveAndANewDatabaseKeepsThem)
{
    auto& p = show();
    // Looks the tile up anew on each call, since a new database may rebuild the tiles. Index 0 is
    // t1 and index 1 is t3.
    const auto thumbnailOf = [&p] (int index) { return p.tiles[index]->thumbnailButton.getNormalImage(); };
    EXPECT_FALSE (thumbnailOf (0).isValid());

    p.tutorialAssetLoaded ("t1", makePng (juce::Colours::orange));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return thumbnailOf (0).isValid(); }, 3000));
    EXPECT_EQ (thumbnailOf (0).getWidth(), 160);

    // Bytes that are no picture leave the tile as it was.
    p.tutorialAssetLoaded ("t3", juce::MemoryBlock ("not a picture", 13));
    // Nothing signals a failed decode, so the test gives the worker a fixed time before checking
    // that no picture came.
    pumpMessages (100);
    EXPECT_FALSE (thumbnailOf (1).isValid());

    // A new database without pictures keeps those already loaded.
    auto fresh = makeDatabase();
    // The new tile joins the Racing group behind t2, so indexes 0 and 1 still mean t1 and t3.
    fresh.tutorials.push_back (tutorial ("t7", "Racing", "New Track"));
    p.tutorialDatabaseChanged (fresh);
    EXPECT_EQ (p.tiles.size(), 5);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return thumbnailOf (0).isValid(); }, 3000));
    EXPECT_FALSE (thumbnailOf (1).isValid());
}

TEST_F (TutorialsPage, LooksInBothThemesAndLanguages)
{
    juce::StringArray pictures;
    getTutorialDatabase().tutorials.push_back (tutorial ("t8", "Racing", "Mountain Pass: a long title that wraps"));

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        // Language and theme are both set before show(), so that each page is built with them.
        installLocalisationTable (language);
        tree.setProperty (K::UILanguage, language, nullptr);

        for (const auto theme : { UIThemes::dark, UIThemes::light })
        {
            currentUITheme = theme;
            applyQuenorTheme();
            tree.setProperty (K::UITheme, theme, nullptr);

            for (const auto noResults : { false, true })
            {
                auto& p = show();
                const juce::Colour colours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::purple };
                for (int i = 0; i < 3; ++i)
                    p.tutorialAssetLoaded ("t" + juce::String (i + 1), makePng (colours[i]));
                // Only the first picture is waited for by condition; the short pump after it gives
                // the other two time to arrive before the screenshot.
                pumpMessagesUntil ([&] { return p.tiles[0]->thumbnailButton.getNormalImage().isValid(); }, 3000);
                pumpMessages (50);

                if (noResults)
                    type ("no such game");

                const auto name = juce::String ("tutorials-page-") + (noResults ? "no-results" : "grid")
                                  + (theme == 1 ? "-dark" : "-light")
                                  + (language == UILanguages::japanese ? "-ja" : "-en");
                const auto file = saveComponentScreenshot (p, name);
                EXPECT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());
                page.reset();
                pumpMessages (20);
            }
        }
    }

    // The theme is global and SetUp() does not reset it, so it is put back to dark for the tests
    // that follow. The language needs no such step here, as SetUp() installs English again.
    currentUITheme = UIThemes::dark;
    applyQuenorTheme();
    EXPECT_EQ (writeContactSheet (pictures, 4, "310x309+4+4", "tutorials-page-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
