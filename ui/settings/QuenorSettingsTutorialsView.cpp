/*
 * Styles the inherited search field, genre buttons and tutorial tiles and lays them out in two
 * scrolling areas. Both a text refresh and a change of tiles follow the same order: styleTutorials
 * first, then resized, then repaint, because the layout measures titles and button texts in the
 * fonts just applied. The genre bar and the grid are sized from what is currently shown, and their
 * viewports scroll whatever does not fit. The width of the headline's text positions the search
 * field in resized and its magnifier and underline in paint.
 */
#include "ui/settings/QuenorSettingsTutorialsView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/RadioButtonLNF.h"

#include <cmath>

namespace ambiro
{
namespace
{
// The columns are 162 apart, which leaves 20 between tiles 142 wide. The right column ends at 164
// + 142 = 306, inside the container's 315, and that plus the 12 of the scroll bar stays within the
// grid area's 340, so the grid has no need to scroll sideways.
constexpr int tileWidth = 142, tileImageHeight = 80, rowGap = 14, leftColumnX = 2, rightColumnX = 164;
constexpr int minimumTitleHeight = 28;
const juce::Rectangle<int> gridArea { 242, 192, 340, 416 };
const juce::Rectangle<int> genreArea { 242, 135, 355, 47 };
} // namespace

QuenorSettingsTutorialsView::QuenorSettingsTutorialsView (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsTutorialsViewCon (treeToUse, std::move (servicesToUse)), scrollLook (0.0f), tileTitleLook (treeToUse)
{
    styleQuenorSettingsFrame (*this, settingsTutorialsView);

    scrollLook.barThickness = 3.0f;
    scrollLook.thumbColour = QuenorPalette::accent;
    scrollLook.trackColour = juce::Colours::transparentBlack;
    tileTitleLook.menuHighlightColour = QuenorPalette::accent;
    tileTitleLook.menuTextColour = juce::Colours::white;

    for (auto* viewport : { &tilesViewport, &genreViewport })
    {
        viewport->getVerticalScrollBar().setLookAndFeel (&scrollLook);
        viewport->getHorizontalScrollBar().setLookAndFeel (&scrollLook);
    }

    tilesViewport.setScrollBarThickness (12);
    genreViewport.setScrollBarThickness (6);

    updateLocalisedTexts();
    setSize (620, 617);
}

// scrollLook and tileTitleLook are members of this class and are destroyed before the inherited
// viewports and tiles that refer to them, so they are detached here first.
QuenorSettingsTutorialsView::~QuenorSettingsTutorialsView()
{
    for (auto* viewport : { &tilesViewport, &genreViewport })
    {
        viewport->getVerticalScrollBar().setLookAndFeel (nullptr);
        viewport->getHorizontalScrollBar().setLookAndFeel (nullptr);
    }

    for (auto* tile : tiles)
        tile->titleEditor.setLookAndFeel (nullptr);

    for (auto* button : genreButtons)
        button->setLookAndFeel (nullptr);

    tutorialSearchEditor.setLookAndFeel (nullptr);
    noSearchResultsEditor.setLookAndFeel (nullptr);
}

// An odd count is rounded up to a full row. Five tiles with titles 28 high give 3 rows of 80 + 28
// + 14 = 122, so 366, plus 28 + 7 of room at the end: 401. The row height must match the step used
// for tileY in resized.
int QuenorSettingsTutorialsView::gridHeight (int tileCount, int titleHeight)
{
    const auto rows = (tileCount + 1) / 2;
    return rows * (tileImageHeight + titleHeight + rowGap) + titleHeight + 7;
}

void QuenorSettingsTutorialsView::updateLocalisedTexts()
{
    SettingsTutorialsViewCon::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);

    tutorialSearchEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    styleQuenorMultilineEditor14 (tutorialSearchEditor, tree);
    // Comes after the multi-line styling so that the search field ends up with a single line.
    tutorialSearchEditor.setMultiLine (false);
    tutorialSearchEditor.setTextToShowWhenEmpty (localise ("STU_SEARCH_EDITOR_DEFAULT"), juce::Colour (0xffffffff));
    noSearchResultsEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    styleQuenorMultilineEditor14b (noSearchResultsEditor, tree);
    // In a JUCE text editor a new font or colour applies to text inserted later, so text already
    // present has to be restyled explicitly.
    noSearchResultsEditor.applyFontToAllText (noSearchResultsEditor.getFont());
    noSearchResultsEditor.applyColourToAllText (noSearchResultsEditor.findColour (juce::TextEditor::textColourId));
    noSearchResultsEditor.setJustification (juce::Justification::topLeft);

    styleTutorials();
    resized();
    repaint();
}

// Can be run again at any time, as it only sets properties. It has to run after tiles or genre
// buttons are replaced, since new ones do not carry these looks yet.
void QuenorSettingsTutorialsView::styleTutorials()
{
    const int language = tree.getProperty (StateKeys::UILanguage, UILanguages::english);

    for (auto* tile : tiles)
    {
        auto& title = tile->titleEditor;
        title.setLookAndFeel (&tileTitleLook);
        title.setFont (getQuenorMediumFont (11.0f, language));
        title.applyFontToAllText (title.getFont());
        title.applyColourToAllText (juce::Colours::white);

        for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                               juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
            title.setColour (id, juce::Colour (0x00ffffff));

        title.setJustification (juce::Justification::topLeft);
    }

    for (auto* button : genreButtons)
        button->setLookAndFeel (getQuenorRadioButtonLNF (tree));
}

void QuenorSettingsTutorialsView::tilesChanged()
{
    styleTutorials();
    resized();
    repaint();
}

juce::Rectangle<int> QuenorSettingsTutorialsView::getPreferredBounds() const
{
    return { 620, 617 };
}

int QuenorSettingsTutorialsView::headlineTextWidth() const
{
    return (int) std::ceil (headlineLabel.getFont().getStringWidthFloat (headlineLabel.getText()));
}

void QuenorSettingsTutorialsView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);

    const auto c = (float) headlineTextWidth();
    const auto y = (float) settingsLabel.getY();
    const auto lightTheme = (int) tree.getProperty (StateKeys::UITheme, 1) == 0;

    // The magnifier beside the search field.
    const juce::Rectangle<float> icon (c + 265.0f, y + 11.0f, 14.0f, 14.0f);
    // The stored theme 0 draws the magnifier in full white; other values, and a missing one, which
    // counts as 1, draw it at 60 percent.
    g.setColour (juce::Colours::white.withAlpha (lightTheme ? 1.0f : 0.6f));
    g.drawEllipse (icon.withSize (10.0f, 10.0f).reduced (1.0f), 1.6f);
    g.drawLine (icon.getX() + 8.5f, icon.getY() + 8.5f, icon.getRight(), icon.getBottom(), 1.8f);

    const auto focused = tutorialSearchEditor.hasKeyboardFocus (true);
    g.setColour (focused ? QuenorPalette::accent : juce::Colour (0xff979797));
    g.drawLine (c + 265.0f, y + 31.0f, c + 465.0f, y + 31.0f, 1.2f);
}

void QuenorSettingsTutorialsView::resized()
{
    layoutQuenorSettingsFrame (*this);
    const auto c = headlineTextWidth();
    const auto y = settingsLabel.getY();

    headlineLabel.setBounds (240, y + 5, c + 10, 36);
    tutorialSearchEditor.setBounds (juce::jmin (c + 285, getWidth() - 180), y + 8, 177, 20);

    // The genre bar: each shown button as wide as its text (at least 84), two apart.
    int barWidth = 0;

    // The total is needed before any button is placed, because it sizes genreBar and limits the
    // scroll position below. The width formula must stay the same in both loops: texts 60 and
    // 100.4 wide give 84 + 2 and 101 + 2, so 189.
    for (auto* button : genreButtons)
        if (button->isVisible())
            barWidth += juce::jmax (84, (int) std::ceil (button->getLookAndFeel()
                                                             .getTextButtonFont (*button, 27)
                                                             .getStringWidthFloat (button->getButtonText())))
                        + 2;

    genreViewport.setBounds (genreArea);
    genreBar.setBounds (0, 0, barWidth, 27);
    int x = 0;
    const int selected = tree.getProperty (StateKeys::SelectedTutorialIdx, 0);

    for (int i = 0; i < genreButtons.size(); ++i)
    {
        auto* button = genreButtons[i];

        if (! button->isVisible())
            continue;

        const auto w = juce::jmax (84, (int) std::ceil (button->getLookAndFeel()
                                                            .getTextButtonFont (*button, 27)
                                                            .getStringWidthFloat (button->getButtonText())));
        button->setBounds (x, 0, w, 27);
        x += w + 2;

        // The index counts hidden buttons too, while x counts only visible ones. By now x is past
        // the selected button, so if x is 400 in an area of 355 the bar scrolls to 45, just enough
        // to show it. During a search the position is left alone.
        if (i == selected && x > genreArea.getWidth() && ! searchMode)
            genreViewport.setViewPosition (juce::jmin (x - genreArea.getWidth(), juce::jmax (0, barWidth - genreArea.getWidth())), 0);
    }

    // The grid: two columns, every row its full height.
    const auto shown = getShownTiles();
    int m = minimumTitleHeight;

    // All rows share the height of the tallest title, kept between 28 and 60: text heights of 14
    // and 40 give 44, and one of 70 gives 60.
    for (auto* tile : shown)
        m = juce::jmax (m, juce::jmin (60, tile->titleEditor.getTextHeight() + 4));

    tilesViewport.setBounds (gridArea);
    tileContainer.setBounds (0, 0, 315, juce::jmax (0, gridHeight (shown.size(), m)));

    for (int i = 0; i < shown.size(); ++i)
    {
        const auto tileX = i % 2 == 0 ? leftColumnX : rightColumnX;
        const auto tileY = (i / 2) * (tileImageHeight + m + rowGap);
        shown[i]->setBounds (tileX, tileY, tileWidth, tileImageHeight);
        shown[i]->titleEditor.setBounds (tileX, tileY + tileImageHeight, tileWidth, m);
    }

    noSearchResultsEditor.setBounds (gridArea.withWidth (290));
}

} // namespace ambiro
