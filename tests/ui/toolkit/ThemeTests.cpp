/*
 * Checks the ground the looks stand on: palette constants, the choice of font by language, the
 * store of shared look singletons and the applying of a theme. The store and currentUITheme are
 * global, so the fixture empties the one and resets the other after each test. Small recording
 * looks count their constructions and log their destruction, which makes the lifetime rules of the
 * store visible. Theme tests set currentUITheme, directly or from a state tree, and then read it
 * or the colours of the looks.
 */
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace ambiro
{
using namespace test;

namespace
{
using FontGetter = juce::Font (*) (float, int);

struct FontCase
{
    const char* name;
    FontGetter getter;
    // The Japanese slot comes first. Both have the same type, so a swapped pair would compile and
    // only fail in the tests.
    TypefaceSlot japanese, latin;
};

const FontCase fontCases[] {
    { "regular", getQuenorRegularFont, TypefaceSlot::titilliumRegular, TypefaceSlot::gothamRegular },
    { "medium", getQuenorMediumFont, TypefaceSlot::titilliumRegular, TypefaceSlot::gothamMedium },
    { "bold", getQuenorBoldFont, TypefaceSlot::titilliumSemiBold, TypefaceSlot::gothamBold },
    { "tag line", getQuenorTagLineFont, TypefaceSlot::titilliumRegular, TypefaceSlot::fjallaOne },
};

// White on a transparent image, so any opaque pixel is part of the text. The 40 is the baseline,
// not the top, which leaves 20 rows below it for descenders.
juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawSingleLineText (text, 4, 40);
    return image;
}

// Lives in a function so that it exists from the first use on. It keeps growing across tests,
// because the fixture's cleanup destroys looks too, so a test that compares it must clear it
// first.
std::vector<int>& destructionOrder()
{
    static std::vector<int> order;
    return order;
}

/** A look that keeps the tree it was made with and reports its destruction. */
template <int tag>
struct RecordingLook : juce::LookAndFeel_V4
{
    // Each tag is a type of its own to the store and has its own counter, so looks with different
    // tags never mix their numbers.
    explicit RecordingLook (juce::ValueTree t = {}) : tree (t) { ++constructions; }
    ~RecordingLook() override { destructionOrder().push_back (tag); }

    // Atomic because a test constructs looks from several threads. It is never reset and so counts
    // for the whole process.
    inline static std::atomic<int> constructions { 0 };
    juce::ValueTree tree;
};

/** Its constructor fetches another singleton, as a look that shares a base's drawables would. */
struct MakerLook : RecordingLook<3>
{
    // The base part is already built when the nested get runs, so the store is called again while
    // it is still making this look. It must allow that without blocking itself.
    MakerLook() { LookAndFeelSingletons::get<RecordingLook<4>>(); }
};

struct Theme : ::testing::Test
{
    void TearDown() override
    {
        // Looks hold trees and colours that a test has changed; destroying them makes the next
        // test start with new ones.
        LookAndFeelSingletons::destroyAll();
        // The theme test relies on this value at its start.
        currentUITheme = UIThemes::dark;
    }
};
} // namespace

TEST_F (Theme, PaletteHoldsTheSkinColours)
{
    const std::pair<juce::Colour, juce::uint32> table[] {
        { QuenorPalette::accent, 0xff50f8f1 },
        { QuenorPalette::white, 0xffffffff },
        { QuenorPalette::black, 0xff000000 },
        { QuenorPalette::amber, 0xffffae00 },
        { QuenorPalette::orange, 0xfff7b00b },
        { QuenorPalette::teal, 0xff005266 },
        { QuenorPalette::errorRed, 0xffb92036 },
        { QuenorPalette::red, 0xffff0000 },
        { QuenorPalette::yellow, 0xffffff00 },
        { QuenorPalette::grey1A, 0xff1a1a1a },
        { QuenorPalette::grey22, 0xff222222 },
        { QuenorPalette::grey3B, 0xff3b3b3b },
        { QuenorPalette::grey43, 0xff434343 },
        { QuenorPalette::grey55, 0xff555555 },
        { QuenorPalette::grey67, 0xff676767 },
        { QuenorPalette::grey80, 0xff808080 },
        { QuenorPalette::grey97, 0xff979797 },
        { QuenorPalette::grey99, 0xff999999 },
        { QuenorPalette::greyA9, 0xffa9a9a9 },
        { QuenorPalette::greyAF, 0xffafafaf },
        { QuenorPalette::greyD3, 0xffd3d3d3 },
        { QuenorPalette::greyD8, 0xffd8d8d8 },
        { QuenorPalette::transparentBlack, 0x00000000 },
        { QuenorPalette::transparentWhite, 0x00ffffff },
    };

    for (const auto& [colour, argb] : table)
        EXPECT_EQ (colour.getARGB(), argb);

    // The variants change only the alpha: 0x99 is 0.6 of 255 when pressed, and 0x66 is 0.4 of it
    // when disabled.
    EXPECT_EQ (QuenorPalette::pressedVariant (QuenorPalette::accent).getARGB(), 0x9950f8f1u);
    EXPECT_EQ (QuenorPalette::disabledVariant (QuenorPalette::accent).getARGB(), 0x6650f8f1u);
    // Scaling works on the colour channels and keeps the alpha: 255 * 0.7692308 = 196.15, which
    // becomes 0xc4, while 0x80 stays.
    EXPECT_EQ (QuenorPalette::scaledChannels (juce::Colour (0x80ffffff), 0.7692308f).getARGB(), 0x80c4c4c4u);
}

TEST_F (Theme, FontGettersPickTheFaceByLanguageOnly)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.getter (20.0f, 2).getTypefacePtr(), getTypeface (c.japanese));

        // Only 2 selects the Japanese face. Every other value, including zero, a negative one and
        // none, has to fall back to the Latin face instead of failing.
        for (const int language : { 1, 3, 0, -1, UILanguages::none })
            EXPECT_EQ (c.getter (20.0f, language).getTypefacePtr(), getTypeface (c.latin));
    }

    // An absent UILanguage reads as English.
    juce::ValueTree tree (StateKeys::root);
    EXPECT_EQ (getFontLanguage (tree), 1);
    tree.setProperty (StateKeys::UILanguage, 2, nullptr);
    EXPECT_EQ (getFontLanguage (tree), 2);
}

TEST_F (Theme, FontHeightIsFourteenUnlessAPositiveHeightIsGiven)
{
    const std::pair<float, float> heights[] { { 0.0f, 14.0f }, { -5.0f, 14.0f }, { 9.0f, 9.0f }, { 42.0f, 42.0f } };

    for (const auto& c : fontCases)
        for (const auto& [given, expected] : heights)
        {
            // Zero and negative heights both give 14, so a caller can pass 0 to ask for the
            // default.
            const auto font = c.getter (given, 1);
            EXPECT_FLOAT_EQ (font.getHeight(), expected) << c.name << " " << given;
            EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        }
}

TEST_F (Theme, EveryFontDrawsJapaneseAndLatinInBothLanguages)
{
    // The plain String constructor expects ASCII, so the UTF-8 bytes need fromUTF8.
    const auto japanese = juce::String::fromUTF8 ("設定を保存しました");

    // Each text is also drawn with the font of the other language, since Latin names appear in
    // Japanese text and the reverse can happen too. A box for a missing glyph would count as ink
    // as well, which is why the next test compares outlines.
    for (const auto& c : fontCases)
        for (const int language : { 1, 2 })
            for (const auto& text : { juce::String ("Spatial Audio"), japanese })
                EXPECT_GT (countOpaquePixels (drawText (c.getter (20.0f, language), text)), 100)
                    << c.name << ", language " << language << ": " << text;
}

TEST_F (Theme, EveryFontHasAGlyphForEveryCharacterOfBothTables)
{
    // Every character of every text the program shows, in either language.
    std::set<juce::juce_wchar> characters;
    for (const int language : { UILanguages::english, UILanguages::japanese })
    {
        const auto table = createLocalisationTable (language);
        ASSERT_NE (table, nullptr);
        const auto& values = table->getMappings().getAllValues();
        // A table that loaded empty or in part would leave little to check and let the test pass.
        ASSERT_GT (values.size(), 500);

        // The pointer steps through whole characters, not bytes. White space is left out because
        // its outline is blank and cannot show whether the font has it.
        for (const auto& value : values)
            for (auto p = value.getCharPointer(); ! p.isEmpty();)
                if (const auto ch = p.getAndAdvance(); ! juce::CharacterFunctions::isWhitespace (ch))
                    characters.insert (ch);
    }

    for (const auto& c : fontCases)
        for (const int language : { 1, 2 })
        {
            auto face = c.getter (14.0f, language).getTypefacePtr();
            juce::Path missing;
            // This is the last private-use code point of Unicode; its outline serves as the sample
            // of a missing glyph.
            face->getOutlineForGlyph (0x10fffd, missing);
            juce::String lacking;

            for (const auto ch : characters)
            {
                juce::Path outline;
                face->getOutlineForGlyph ((int) ch, outline);
                // An outline equal to the sample counts as missing. The characters are gathered
                // instead of failing one by one, so a single run names all that a font lacks.
                if (outline.toString() == missing.toString())
                    lacking << juce::String::charToString (ch);
            }

            EXPECT_TRUE (lacking.isEmpty()) << c.name << ", language " << language << " lacks: " << lacking;
        }
}

TEST_F (Theme, SingletonIsMadeOnceAndKeepsItsFirstTree)
{
    juce::ValueTree first (StateKeys::root), second (StateKeys::root);
    // Looking a singleton up must not create it.
    EXPECT_EQ (LookAndFeelSingletons::find<RecordingLook<1>>(), nullptr);

    auto& look = LookAndFeelSingletons::get<RecordingLook<1>> (first);
    // The argument matters only in the call that makes the look; the second tree is ignored.
    EXPECT_EQ (&LookAndFeelSingletons::get<RecordingLook<1>> (second), &look);
    EXPECT_EQ (LookAndFeelSingletons::find<RecordingLook<1>>(), &look);
    // ValueTrees compare equal only when they share the same data, so the equally empty second
    // tree would not pass.
    EXPECT_EQ (look.tree, first);
    // The counter is not reset, so this exact number applies to the first RecordingLook<1> made in
    // the process.
    EXPECT_EQ (RecordingLook<1>::constructions, 1);
}

TEST_F (Theme, ConcurrentGettersMakeOneInstance)
{
    std::vector<std::thread> threads;
    std::array<juce::LookAndFeel*, 8> seen {};

    // Each thread writes its own slot, so the array needs no lock. The index is captured by value
    // because the loop changes it while threads are running.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &LookAndFeelSingletons::get<RecordingLook<2>>(); });

    // The slots may be read only after every thread has finished.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (RecordingLook<2>::constructions, 1);
    for (auto* look : seen)
        EXPECT_EQ (look, seen.front());
}

TEST_F (Theme, DestroyAllGoesNewestFirstAndLaterGettersMakeAfresh)
{
    // Destroying old looks adds to the log, so the log is cleared after this, not before.
    LookAndFeelSingletons::destroyAll();
    destructionOrder().clear();

    LookAndFeelSingletons::get<RecordingLook<1>>();
    LookAndFeelSingletons::get<MakerLook>(); // makes RecordingLook<4> inside its constructor
    LookAndFeelSingletons::get<RecordingLook<5>>();
    EXPECT_EQ (LookAndFeelSingletons::size(), 4);

    // The look fetched inside MakerLook's constructor is older than its maker.
    LookAndFeelSingletons::destroyAll();
    EXPECT_EQ (LookAndFeelSingletons::size(), 0);
    // A look enters the store once its constructor is done, which gives the order 1, 4, 3, 5.
    // Destroying from the back gives 5, 3, 4, 1, so MakerLook goes before the look it fetched.
    EXPECT_EQ (destructionOrder(), (std::vector<int> { 5, 3, 4, 1 }));
    EXPECT_EQ (LookAndFeelSingletons::find<MakerLook>(), nullptr);

    // Compared with the count just before, as earlier tests may have made this look too.
    const auto before = RecordingLook<1>::constructions.load();
    LookAndFeelSingletons::get<RecordingLook<1>>();
    EXPECT_EQ (RecordingLook<1>::constructions, before + 1);
}

TEST_F (Theme, ThemeComesFromUIThemeWithLightWhenAbsent)
{
    juce::ValueTree tree (StateKeys::root);
    EXPECT_EQ (currentUITheme, UIThemes::dark); // before anything sets it

    // Absent reads as 0, and 2 is passed on as it is. From the second case on, the expected value
    // differs from the one before, so a theme left unchanged fails.
    const std::pair<juce::var, int> cases[] { { juce::var(), 0 }, { 1, 1 }, { 0, 0 }, { 2, 2 } };

    for (const auto& [stored, expected] : cases)
    {
        if (stored.isVoid())
            tree.removeProperty (StateKeys::UITheme, nullptr);
        else
            tree.setProperty (StateKeys::UITheme, stored, nullptr);

        applyQuenorThemeFromState (tree);
        EXPECT_EQ (currentUITheme, expected);
    }
}

TEST_F (Theme, TitleBarLooksTakeWhiteForBothThemesAndKeepTheirColoursOtherwise)
{
    auto* close = getQuenorCloseWindowButtonLNF();
    auto* minimise = getQuenorMinimizeWindowButtonLNF();
    EXPECT_EQ (close, getQuenorCloseWindowButtonLNF());
    EXPECT_EQ (close->glyphColour, QuenorPalette::white);

    const auto glyph = close->glyph.toString();

    for (auto* look : std::initializer_list<QuenorTitlebarButtonBaseLNF*> { close, minimise })
    {
        look->glyphColour = juce::Colours::red;
        // applyQuenorTheme takes no arguments: it works from this global and has to reach the
        // existing looks by itself.
        currentUITheme = 2;
        applyQuenorTheme();
        EXPECT_EQ (look->glyphColour, juce::Colours::red); // other values change nothing

        for (const int theme : { 0, 1 })
        {
            // Red is set again for each theme, so the white left by theme 0 cannot stand in for
            // the result of theme 1.
            look->glyphColour = juce::Colours::red;
            currentUITheme = theme;
            applyQuenorTheme();
            EXPECT_EQ (look->glyphColour, QuenorPalette::white);
        }
    }

    EXPECT_EQ (close->glyph.toString(), glyph); // the glyph stays as built
}

} // namespace ambiro
