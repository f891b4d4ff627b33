// Pictures of the headset chooser fed from a generated database of 300
// headsets, dressed as the home screen dresses it, in both themes, browsing
// a brand and searching, in English and Japanese. Written as PNG artefacts
// for a person to look at; the test checks that each was written and shows
// its tiles.

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/HeadsetFixture.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/HeadphoneSelectionModal.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "web/ResourceManager.h"

namespace ambiro
{
using namespace test;

namespace
{
// Undoes the shared state this test sets up, so that later tests in the same process start with
// the English table and without the skin drawables.
struct ChooserSnapshots : LooksTest
{
    void TearDown() override
    {
        // Messages still queued are handled first, while the resources and drawables they might
        // use still exist.
        pumpMessages (5);
        ResourceManager::destroyInstance();
        freeQuenorSkinDrawables();
        installLocalisationTable (UILanguages::english);
        LooksTest::TearDown();
    }
};

// Needs the skin drawables to be built and the theme selected beforehand, since it fetches them
// from the shared set. The texts are updated last, after the fonts are in place.
void dress (HeadphoneSelectionModal& modal, const juce::ValueTree& tree, int language)
{
    modal.background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground);
    modal.sidePanel = getQuenorSkinDrawable (QuenorSkinDrawable::skinHomeSidePanel);
    modal.titleFont = getQuenorBoldFont (20.0f, language);
    modal.getBrandSelector().setFont (getQuenorRegularFont (14.0f, language));
    auto& grid = modal.getHeadsetSelector();
    grid.nameFont = getQuenorMediumFont (17.0f, language);
    grid.detailFont = getQuenorRegularFont (13.0f, language);
    modal.closeHeadphoneWindowButton.setLookAndFeel (getQuenorBackButtonLNF (tree));
    modal.universalProfileButton.setLookAndFeel (getQuenorSecondaryButtonLNF (tree));
    modal.searchBarEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    modal.updateLocalisedTexts();
}

// A component does not own its look, it only refers to it. The three looks set by dress() are
// therefore detached before the modal is destroyed; a look added there needs its counterpart here.
void undress (HeadphoneSelectionModal& modal)
{
    modal.closeHeadphoneWindowButton.setLookAndFeel (nullptr);
    modal.universalProfileButton.setLookAndFeel (nullptr);
    modal.searchBarEditor.setLookAndFeel (nullptr);
}

// The old file is deleted first because a FileOutputStream opens an existing file at its end, and
// a second run would append its picture behind the first.
bool writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = getArtifactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST_F (ChooserSnapshots, BrowsingAndSearchingInBothThemes)
{
    buildQuenorSkinDrawables();
    const auto database = makeFixtureDatabase (300, true);

    // An empty search or headset skips that step, so each scene either opens at a headset or shows
    // search results.
    struct Scene
    {
        const char* name;
        int language;
        const char* search;
        const char* headset;
    };
    const std::vector<Scene> scenes { { "brand", UILanguages::english, "", "hs-0007" },
                                      { "search", UILanguages::english, "wireless", "" },
                                      { "japanese", UILanguages::japanese, "", "hs-0020" } };

    for (const auto theme : { UIThemes::light, UIThemes::dark })
    {
        // The theme is set in three places: this global, the selected drawables and the tree's
        // property. All must agree before the modal is dressed, or the picture would mix both
        // themes.
        currentUITheme = theme;
        selectQuenorSkinDrawablesForTheme (theme);
        juce::Array<juce::Image> shots;

        for (const auto& scene : scenes)
        {
            juce::ValueTree tree (StateKeys::root);
            tree.setProperty (StateKeys::UITheme, theme, nullptr);
            tree.setProperty (StateKeys::UILanguage, scene.language, nullptr);
            installLocalisationTable (scene.language);

            HeadphoneSelectionModal modal ("headsetMenu", database);
            // Answers at once in place of a real check, so the picture does not depend on a
            // network connection.
            modal.reachabilityCheck = [] (juce::URL) { return true; };
            dress (modal, tree, scene.language);
            modal.setBounds (0, 0, 620, 617);
            modal.setVisible (true);

            if (juce::String (scene.headset).isNotEmpty())
                modal.selectHeadset (scene.headset);

            if (juce::String (scene.search).isNotEmpty())
            {
                modal.searchBarEditor.setText (scene.search);
                pumpMessages (5);
                // Runs the search directly, so the tiles do not depend on when the editor's text
                // change would start it.
                modal.applySearch();
            }

            pumpMessages (5);
            EXPECT_GE (modal.getHeadsetSelector().getTiles().size(), 4u) << scene.name;
            const auto image = paintComponent (modal);
            // The modal has 620 x 617 = 382540 pixels, so the limit of 360000 asks for about 94 %
            // to be opaque, which a missing background would fail.
            EXPECT_GT (countOpaquePixels (image), 600 * 600) << scene.name;
            shots.add (image);
            undress (modal);
        }

        // Three shots give 3 x 620 + 2 x 10 = 1880 pixels. They start at 0, 630 and 1260, and the
        // last one ends exactly at the right edge.
        juce::Image sheet (juce::Image::ARGB, 620 * shots.size() + 10 * (shots.size() - 1), 617, true);
        {
            // The inner scope ends the Graphics object, and with it the drawing, before the sheet
            // is encoded.
            juce::Graphics g (sheet);
            for (int i = 0; i < shots.size(); ++i)
                g.drawImageAt (shots[i], i * 630, 0);
        }
        EXPECT_TRUE (writePng (sheet, juce::String ("chooser-") + (theme == UIThemes::dark ? "dark" : "light")));
    }
}

} // namespace ambiro
