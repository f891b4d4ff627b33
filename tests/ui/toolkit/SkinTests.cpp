/*
 * Checks the skin as the owner of views, drawables, notice contents and resources. A skin is built
 * on a tree, optionally with services that supply screen builders and a database reader;
 * createViews then fills a view map and applies the saved theme. Notice contents are written as
 * tree keys, which a recording listener compares in order. Drawables exist only while a skin does,
 * and a theme switch exchanges the current pointers. Localisation table, theme number and look
 * objects are process-wide, so the fixture resets them after each test.
 */
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/CachedDrawable.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/QuenorTitledView.h"

#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
/** Records every key written, with its value, in order. */
struct KeyRecorder final : juce::ValueTree::Listener
{
    // The value is read back from the tree during the callback. A bool var turns into "1" or "0",
    // which is why the expected lists below hold digits. Writing an equal value triggers no
    // callback and leaves no entry.
    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& key) override
    {
        writes.add (key.toString() + "=" + t[key].toString());
    }
    juce::StringArray writes;
};

struct CountingView final : ViewBase
{
    // Logs the id at construction, so the log shows both which builders ran and in what order. The
    // reference is used only here and not kept.
    CountingView (juce::ValueTree t, std::vector<int>& log, int id) : ViewBase (t) { log.push_back (id); }
    void updateLocalisedTexts() override { }
    juce::Rectangle<int> getPreferredBounds() const override { return { 300, 200 }; }
};

struct Skin : ::testing::Test
{
    // A table left installed would make later tests see translated titles where they expect bare
    // keys, and a theme left over would change their starting point. Passing nullptr also deletes
    // the installed table.
    ~Skin() override
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        LookAndFeelSingletons::destroyAll();
        currentUITheme = UIThemes::dark;
    }

    juce::ValueTree tree { Keys::root };
};
} // namespace

TEST_F (Skin, BuildsTheSixteenViewsInOrderWithBuildersFromAbove)
{
    std::vector<int> built;
    QuenorSkin::Services services;
    // Only two ids get a builder, so the test can tell supplied screens from the ones the skin
    // makes itself. The builders hold a reference to the log, which therefore has to outlive the
    // skin.
    for (const auto id : { settingsGeneralView, sonarView })
        services.screens[id]
            = [&built, id] (juce::ValueTree t) { return std::make_unique<CountingView> (t, built, id); };

    QuenorSkin skin (tree, services);
    ViewMap views;
    views[homeView] = std::make_unique<QuenorTitledView> (tree, 1); // an occupied slot is replaced
    // This view is destroyed when its slot is refilled, so the pointer may only be compared, not
    // followed.
    const auto* old = views[homeView].get();

    skin.createViews (views, tree);

    // Stops here on a wrong count, because the lookups by id below rely on a full map.
    ASSERT_EQ (views.size(), 16u);
    int expectedId = 1;
    for (const auto& [id, view] : views)
    {
        // Counting up from 1 proves that the ids have no gap and start where the enum's users
        // expect. This is the map's order, which differs from the order of creation.
        EXPECT_EQ (id, expectedId++);
        ASSERT_NE (view, nullptr);
    }

    EXPECT_NE (views[homeView].get(), old);
    EXPECT_EQ (built, (std::vector<int> { settingsGeneralView, sonarView })); // in the skin's order: 2 before 14
    EXPECT_NE (dynamic_cast<CountingView*> (views[settingsGeneralView].get()), nullptr);

    // A sample of ids without a builder: they fall back to a titled view of the standard size.
    for (const auto id : { 1, 3, 9, 16 })
    {
        auto* titled = dynamic_cast<QuenorTitledView*> (views[id].get());
        ASSERT_NE (titled, nullptr);
        EXPECT_NE (dynamic_cast<QuenorViewBase*> (titled), nullptr);
        EXPECT_EQ (titled->getTitleLabel().getText(), getViewTitleKey (id)); // no table installed: the key
        EXPECT_EQ (titled->getPreferredBounds(), juce::Rectangle<int> (620, 617));
    }

    // Creation order, not numeric order. Id 2 stands at index 6 and id 14 at index 11, which is
    // what makes the builders' log above read 2, then 14.
    EXPECT_EQ (QuenorSkin::getViewOrder(),
               (std::array<int, 16> { 1, 9, 5, 10, 11, 13, 2, 3, 6, 7, 8, 14, 15, 16, 12, 4 }));
}

TEST_F (Skin, SonarScreenIsASquare)
{
    // The same class serves the other screens at 620 x 617, so the size depends on the id passed
    // in.
    QuenorTitledView sonar (tree, sonarView);
    EXPECT_EQ (sonar.getPreferredBounds(), juce::Rectangle<int> (175, 175));
}

TEST_F (Skin, NoticeKindsWriteTheirKeysInOrder)
{
    QuenorSkin skin (tree);
    KeyRecorder recorder;
    tree.addListener (&recorder);

    // The two button flags come before the button text because the ribbon gives a text only to a
    // button already showing. Here the change-view flag is 1 by the time the text arrives. This
    // kind writes no header text.
    const juce::StringArray kind1 { "TEMP_internalRibbonHeaderTextWidth=5",
                                    "TEMP_internalRibbonColor=#F7B00B",
                                    "TEMP_internalRibbonHeaderTextColor=#FFFFFF",
                                    "TEMP_internalRibbonDismissable=0",
                                    "TEMP_internalRibbonShowURLButton=0",
                                    "TEMP_internalRibbonShowChangeViewStateButton=1",
                                    "TEMP_internalRibbonButtonText=WARN_HT_CAMERA_ERROR",
                                    "TEMP_internalRibbonActionButtonDestination=4",
                                    "TEMP_internalRibbonAlertIconShow=1" };
    skin.setInternalRibbonContent (tree, 1);
    EXPECT_EQ (recorder.writes, kind1);

    recorder.writes.clear();
    // Starts from an empty tree, because kinds share values such as the colour #F7B00B, and
    // writing an equal value would not be recorded.
    tree = juce::ValueTree (Keys::root);
    // The listener stays with this handle when another tree is assigned to it, and adding it a
    // second time has no effect, so no write is recorded twice.
    tree.addListener (&recorder);
    skin.setInternalRibbonContent (tree, 2);
    // This kind has both a header text and a URL button. The destination and the flag precede the
    // button text, and the texts are bare keys because no table is installed.
    const juce::StringArray kind2 { "TEMP_internalRibbonHeaderText=WARN_NO_AUDIO_MESSAGE_",
                                    "TEMP_internalRibbonHeaderTextWidth=50",
                                    "TEMP_internalRibbonColor=#F7B00B",
                                    "TEMP_internalRibbonHeaderTextColor=#FFFFFF",
                                    "TEMP_internalRibbonDismissable=0",
                                    "TEMP_internalRibbonActionButtonURL=https://www.ambiro.com/blogs/ambiro-gamesetup",
                                    "TEMP_internalRibbonShowURLButton=1",
                                    "TEMP_internalRibbonShowChangeViewStateButton=0",
                                    "TEMP_internalRibbonButtonText=WARN_NO_AUDIO_BUTTON",
                                    "TEMP_internalRibbonAlertIconShow=1" };
    EXPECT_EQ (recorder.writes, kind2);

    recorder.writes.clear();
    tree = juce::ValueTree (Keys::root);
    tree.addListener (&recorder);
    skin.setInternalRibbonContent (tree, 3);
    // No button is shown, so no button text is written. The change-view flag comes last, which the
    // worker test below uses to tell that the whole set has arrived.
    const juce::StringArray kind3 { "TEMP_internalRibbonHeaderText=FTUI_UPDATING_PROFILE",
                                    "TEMP_internalRibbonHeaderTextWidth=5",
                                    "TEMP_internalRibbonColor=#F7B00B",
                                    "TEMP_internalRibbonHeaderTextColor=#FFFFFF",
                                    "TEMP_internalRibbonDismissable=0",
                                    "TEMP_internalRibbonAlertIconShow=1",
                                    "TEMP_internalRibbonShowURLButton=0",
                                    "TEMP_internalRibbonShowChangeViewStateButton=0" };
    EXPECT_EQ (recorder.writes, kind3);
    // Filling in the content and raising the notice are separate steps, so the content can be
    // complete before the ribbon appears.
    EXPECT_FALSE (tree.hasProperty (Keys::TEMP_internalRibbonShow)); // its writers raise the notice

    recorder.writes.clear();
    tree = juce::ValueTree (Keys::root);
    tree.addListener (&recorder);
    skin.setInternalRibbonContent (tree, 4);
    // Differs from kind 3 in the header text only.
    const juce::StringArray kind4 { "TEMP_internalRibbonHeaderText=WARN_AUDIO_NO_HRTF_MESSAGE",
                                    "TEMP_internalRibbonHeaderTextWidth=5",
                                    "TEMP_internalRibbonColor=#F7B00B",
                                    "TEMP_internalRibbonHeaderTextColor=#FFFFFF",
                                    "TEMP_internalRibbonDismissable=0",
                                    "TEMP_internalRibbonAlertIconShow=1",
                                    "TEMP_internalRibbonShowURLButton=0",
                                    "TEMP_internalRibbonShowChangeViewStateButton=0" };
    EXPECT_EQ (recorder.writes, kind4);

    // The direct neighbours of the range 1 to 4 and a negative number: an unknown kind leaves the
    // tree as it is.
    for (const int other : { 0, 5, -1 })
    {
        recorder.writes.clear();
        skin.setInternalRibbonContent (tree, other);
        EXPECT_TRUE (recorder.writes.isEmpty()) << other;
    }
    // The recorder ends with this function while the tree lives on in the fixture, so it has to be
    // taken off first.
    tree.removeListener (&recorder);
}

TEST_F (Skin, NoAudioNoticeIsWrittenInTheLanguageInForce)
{
    QuenorSkin skin (tree);
    // The table must be in place before the content is written, because the tree receives the
    // finished text and not a key to be translated later.
    installLocalisationTable (UILanguages::japanese);
    skin.setInternalRibbonContent (tree, 2);

    EXPECT_EQ (tree[Keys::TEMP_internalRibbonHeaderText].toString(),
               juce::String::fromUTF8 (
                   "音声が検出されません。ゲームの音声出力先をスピーカー (Ambiro for Parvane) に設定してください"));
    // fromUTF8 is needed because a plain char literal is taken as ASCII by juce::String.
    EXPECT_EQ (tree[Keys::TEMP_internalRibbonButtonText].toString(), juce::String::fromUTF8 ("設定方法を見る"));
}

TEST_F (Skin, KindWrittenOnAWorkerIsPostedToTheMessageThread)
{
    QuenorSkin skin (tree);
    std::thread worker ([&] { skin.setInternalRibbonContent (tree, 3); });
    worker.join();

    // The worker has finished, yet the tree is untouched: the skin does not write from the calling
    // thread when that is not the message thread.
    EXPECT_FALSE (tree.hasProperty (Keys::TEMP_internalRibbonHeaderText));
    // Waits for the last key that kind 3 writes, so the header text, its first key, is certain to
    // be there as well.
    EXPECT_TRUE (
        pumpMessagesUntil ([&] { return tree.hasProperty (Keys::TEMP_internalRibbonShowChangeViewStateButton); }));
    EXPECT_EQ (tree[Keys::TEMP_internalRibbonHeaderText].toString(), "FTUI_UPDATING_PROFILE");
}

TEST_F (Skin, DrawablesSwapByTheme)
{
    using D = QuenorSkinDrawable;
    {
        // The inner scope ends the skin before the last loop, which checks that its drawables are
        // gone.
        QuenorSkin skin (tree);

        for (int i = 0; i < numQuenorSkinDrawables; ++i)
            EXPECT_NE (getQuenorSkinDrawable ((D) i), nullptr) << i;

        // Built: the light variants are current.
        std::array<juce::Drawable*, numQuenorSkinDrawables> light {};
        for (int i = 0; i < numQuenorSkinDrawables; ++i)
            light[(size_t) i] = getQuenorSkinDrawable ((D) i);

        selectQuenorSkinDrawablesForTheme (1);
        std::array<juce::Drawable*, numQuenorSkinDrawables> dark {};
        for (int i = 0; i < numQuenorSkinDrawables; ++i)
        {
            dark[(size_t) i] = getQuenorSkinDrawable ((D) i);
            // Drawables with two variants come first in the enum, so one index limit separates
            // them from those with a single form. A new enumerator has to go on the right side of
            // that limit.
            if (i < numThemedQuenorSkinDrawables)
                EXPECT_NE (dark[(size_t) i], light[(size_t) i]) << i;
            else
                EXPECT_EQ (dark[(size_t) i], light[(size_t) i]) << i; // one form only
        }

        // The light and dark store backgrounds differ in size as well as colour.
        EXPECT_NEAR (getQuenorSkinDrawable (D::skinStoreBackground)->getDrawableBounds().getWidth(), 620.0f, 1.0f);

        // Compared by pointer, so repeating a theme must neither rebuild the drawables nor swap
        // them back.
        selectQuenorSkinDrawablesForTheme (1); // again: nothing changes
        selectQuenorSkinDrawablesForTheme (2); // unknown: nothing changes
        for (int i = 0; i < numQuenorSkinDrawables; ++i)
            EXPECT_EQ (getQuenorSkinDrawable ((D) i), dark[(size_t) i]);

        // Going back returns the very same light objects, which shows that both variants stay
        // alive and only the selection changes.
        selectQuenorSkinDrawablesForTheme (0);
        for (int i = 0; i < numQuenorSkinDrawables; ++i)
            EXPECT_EQ (getQuenorSkinDrawable ((D) i), light[(size_t) i]);
        EXPECT_NEAR (getQuenorSkinDrawable (D::skinStoreBackground)->getDrawableBounds().getWidth(), 1440.0f, 1.0f);
    }

    // The skin's end frees them all.
    for (int i = 0; i < numQuenorSkinDrawables; ++i)
        EXPECT_EQ (getQuenorSkinDrawable ((D) i), nullptr);
}

TEST_F (Skin, EveryDrawableKeepsToItsDesignSize)
{
    using D = QuenorSkinDrawable;
    // Width and height that each picture must report as its bounds, whichever theme is selected.
    const std::tuple<D, float, float> sizes[] {
        { D::skinViewBackground, 620, 617 },
        { D::skinHomeBackground, 620, 617 },
        { D::skinStoreBackground, 1440, 1024 },
        { D::skinFooterBackground, 620, 110 },
        { D::skinFooterBadge, 286, 90 },
        { D::skinSidePanel, 205, 617 },
        { D::skinHomeSidePanel, 200, 617 },
        { D::skinLogo, 334, 38 },
        { D::skinSettingsGlyph, 12, 13 },
        { D::skinUpdateBackground, 620, 617 },
        { D::skinHeadTrackingOnImage, 1501, 1351 },
        { D::skinHeadTrackingOffImage, 1501, 1351 },
    };

    QuenorSkin skin (tree);

    for (const int theme : { 0, 1 })
    {
        selectQuenorSkinDrawablesForTheme (theme);

        for (const auto& [slot, width, height] : sizes)
        {
            if (theme == 1 && slot == D::skinStoreBackground)
                continue; // the dark store background is drawn on 620 x 617

            // Exactly the design size: nothing drawn outside it, and its margins
            // kept when the framework fits it into a box by its bounds.
            const auto bounds = getQuenorSkinDrawable (slot)->getDrawableBounds();
            // Three conditions pin the bounds to the design rectangle: no larger than the size,
            // inside a rectangle that starts at the origin, and no smaller than the size. For 620
            // x 617 a picture shifted by 1 pixel fails the second, and one only 600 wide fails the
            // third.
            EXPECT_TRUE (bounds.withSizeKeepingCentre (width, height).expanded (0.01f).contains (bounds)
                         && juce::Rectangle<float> (width, height).expanded (0.01f).contains (bounds)
                         && bounds.getWidth() >= width - 0.01f && bounds.getHeight() >= height - 0.01f)
                << (int) slot << " theme " << theme << ": " << bounds.toString();
        }
    }
}

TEST_F (Skin, CachedPictureDrawsAsTheDrawableAtEverySize)
{
    const auto svg
        = juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">
        <rect width="40" height="30" fill="#202020"/><circle cx="20" cy="15" r="9" fill="#50F8F1"/></svg>)");
    auto source = juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    ASSERT_NE (source, nullptr);
    // The cache gets its own copy, so recolouring it later leaves the reference drawable
    // unchanged.
    CachedDrawable cached (source->createCopy());

    const auto render = [] (const juce::Drawable& d, juce::Rectangle<float> area)
    {
        // Large enough for the bigger area below, which ends at 90 x 65, and cleared so that
        // unpainted pixels compare equal.
        juce::Image image (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (image);
        d.drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
        return image;
    };

    // At the design size, twice it, and after recolouring, the picture matches the drawable.
    for (const auto area : { juce::Rectangle<float> (0, 0, 40, 30), juce::Rectangle<float> (10, 5, 80, 60) })
    {
        // The second area is twice the design size and off the origin, so a bitmap kept from the
        // first size would show as blurred or misplaced.
        const auto a = render (*source, area), b = render (cached, area);
        int off = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                off += std::abs (a.getPixelAt (x, y).getGreen() - b.getPixelAt (x, y).getGreen()) > 8 ? 1 : 0;
        EXPECT_LT (off, 40) << area.toString(); // edges may differ by resampling, nothing else
    }

    EXPECT_TRUE (cached.replaceColour (juce::Colour (0xff50f8f1), juce::Colour (0xffff0000)));
    const auto recoloured = render (cached, { 0, 0, 40, 30 });
    // This pixel is the centre of the disc, far from its edge. It turns red only if the cached
    // picture is drawn anew after the colour change.
    EXPECT_EQ (recoloured.getPixelAt (20, 15).getARGB(), 0xffff0000u);
    EXPECT_EQ (cached.getDrawableBounds(), juce::Rectangle<float> (0, 0, 40, 30));
}

TEST_F (Skin, SavedThemeIsAppliedOnceTheViewsExist)
{
    tree.setProperty (Keys::UITheme, 1, nullptr);
    QuenorSkin skin (tree);
    // Forces the light set after the skin is built, so the pointer taken next is a known starting
    // point and the change can only come from createViews.
    selectQuenorSkinDrawablesForTheme (0);
    auto* light = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground);

    ViewMap views;
    skin.createViews (views, tree);
    EXPECT_EQ (currentUITheme, 1);
    EXPECT_NE (getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground), light);
}

TEST_F (Skin, TextUpdatesReachEveryViewHiddenOrShown)
{
    QuenorSkin skin (tree);
    ViewMap views;
    skin.createViews (views, tree);
    // Leaves view 9 as the only visible one, so the checks on 1 and 16 cover hidden views.
    for (auto& [id, view] : views)
        view->setVisible (id == 9);

    installLocalisationTable (UILanguages::japanese);
    // Three separate steps: the table supplies the texts, the key records the language, and only
    // the last call makes the views read their titles again.
    tree.setProperty (Keys::UILanguage, UILanguages::japanese, nullptr);
    skin.updateAllViewTexts (views);

    for (const auto id : { 1, 9, 16 })
        EXPECT_EQ (dynamic_cast<QuenorTitledView&> (*views[id]).getTitleLabel().getText(),
                   localise (getViewTitleKey (id)));
    // Comparing with a fixed text as well guards against a lookup that fails on both sides and
    // returns the key twice.
    EXPECT_EQ (dynamic_cast<QuenorTitledView&> (*views[9]).getTitleLabel().getText(),
               juce::String::fromUTF8 ("Ambiroへようこそ"));
}

TEST_F (Skin, ResourcesComeFromTheReader)
{
    QuenorSkin::Services services;
    // Sets one field only, so the other fields show what the reader was handed.
    services.readHeadsetDatabase = [] (HeadsetDatabase& fresh) { fresh.headsetCount = 7; };
    QuenorSkin skin (tree, services);

    HeadsetDatabase database;
    database.brandCount = 3;
    skin.loadResources (database, tree);
    EXPECT_EQ (database.headsetCount, 7);
    // The 3 set above is gone although the reader never touched that field, so it was given a new
    // database whose result replaced the old one.
    EXPECT_EQ (database.brandCount, 0); // a fresh database, not a merge
}

} // namespace ambiro
