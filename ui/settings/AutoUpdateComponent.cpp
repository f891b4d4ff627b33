/*
 * Lays out and paints the update panel and holds its texts, without knowing anything of the
 * download. The constructor styles the child widgets, picks a frame painter for the theme and ends
 * by filling in the default texts. Later changes come from the owner, which writes `progress` for
 * the bar and calls setStatus for the line under it. A call to updateTexts puts the default status
 * back, so a progress message shown before it is gone until the next setStatus.
 */
#include "ui/settings/AutoUpdateComponent.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{

AutoUpdateComponent::AutoUpdateComponent (juce::ValueTree stateTree, const juce::String& componentName)
    : juce::Component (componentName)
    , statusColour (QuenorPalette::accent)
    , infoColour (QuenorPalette::white)
    , tree (std::move (stateTree))
{
    headlineLabel.setLookAndFeel (getQuenorTextLNFBold28 (tree));
    headlineLabel.setJustificationType (juce::Justification::centredLeft);
    // A long translation shrinks rather than being cut off.
    headlineLabel.setMinimumHorizontalScale (0.5f);

    infoTextEditor.setLookAndFeel (getQuenorTextLNFReg14 (tree));
    infoTextEditor.setBorder ({ 0, 0, 0, 0 });
    infoTextEditor.setJustification (juce::Justification::bottomLeft);
    statusTextEditor.setJustification (juce::Justification::left);

    for (auto* editor : { &infoTextEditor, &statusTextEditor })
    {
        setUpEditorColours (*editor);
        editor->setReadOnly (true);
        editor->setMultiLine (true, true);
        editor->setCaretVisible (false);
        editor->setScrollbarsShown (false);
    }

    // Theme 0 draws a square frame, theme 1 a rounded one; the panel is
    // rebuilt with the views, so it reads the theme only now.
    const auto theme = (int) tree.getProperty (StateKeys::UITheme, 0);

    // The painters read the colours when they run, so a colour changed later shows at the next
    // repaint. Any other theme leaves `painter` empty.
    if (theme == 0)
    {
        fillColour = QuenorPalette::black;
        outlineColour = QuenorPalette::grey3B;
        painter = [this] (juce::Rectangle<int> bounds, juce::Graphics& g)
        {
            g.setColour (fillColour);
            g.fillRect (bounds);
            g.setColour (outlineColour);
            g.drawRect (bounds, 1);
        };
    }
    else if (theme == 1)
    {
        fillColour = QuenorPalette::grey22;
        outlineColour = QuenorPalette::grey3B;
        painter = [this] (juce::Rectangle<int> bounds, juce::Graphics& g)
        {
            g.setColour (fillColour);
            g.fillRoundedRectangle (bounds.toFloat(), 6.0f);
            g.setColour (outlineColour);
            // A one-pixel line is centred on its path, so the half-pixel inset keeps it whole: a
            // left edge at 0 becomes 0.5 and the line covers 0 to 1.
            g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 6.0f, 1.0f);
        };
    }

    setInterceptsMouseClicks (false, false);

    for (auto* child :
         std::initializer_list<juce::Component*> { &headlineLabel, &progressBar, &statusTextEditor, &infoTextEditor })
    {
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (child);
    }

    updateTexts();
}

AutoUpdateComponent::~AutoUpdateComponent()
{
    // The widgets let go of their look-and-feels before they are destroyed as members.
    headlineLabel.setLookAndFeel (nullptr);
    infoTextEditor.setLookAndFeel (nullptr);
}

// Makes the editor's own background, outline and highlight invisible, so that the painted panel
// shows through and the text reads like a label.
void AutoUpdateComponent::setUpEditorColours (juce::TextEditor& editor)
{
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::highlightColourId,
                           juce::TextEditor::highlightedTextColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        editor.setColour (id, QuenorPalette::transparentWhite);
}

void AutoUpdateComponent::updateTexts()
{
    const auto language = getFontLanguage (tree);

    headlineLabel.setText (localise ("AU_HEADLINE_LABEL"), juce::dontSendNotification);

    // The font comes before the text because an editor applies it to text inserted afterwards.
    infoTextEditor.setFont (getQuenorRegularFont (14.0f, language));
    infoTextEditor.setColour (juce::TextEditor::textColourId, infoColour);
    infoTextEditor.setText (localise ("AU_INFO_EDITOR"), false);
    infoTextEditor.applyColourToAllText (infoColour);

    // Every face draws Japanese as well, so the status line keeps the Latin design's face.
    statusTextEditor.setFont (getQuenorRegularFont (13.0f, UILanguages::english));
    setStatus (localise ("AU_STATUS_EDITOR_DEFAULT"), statusColour);

    applyQuenorPanelColours (progressBar);
}

void AutoUpdateComponent::setStatus (const juce::String& text, juce::Colour colour)
{
    statusTextEditor.setColour (juce::TextEditor::textColourId, colour);
    statusTextEditor.setText (text, false);
    // Setting an identical text leaves the old characters and their colour alone, so the
    // recolouring is what turns an unchanged line from white to red.
    statusTextEditor.applyColourToAllText (colour);
}

void AutoUpdateComponent::paint (juce::Graphics& g)
{
    // Calling an empty std::function would throw, hence the test.
    if (painter)
        painter (getLocalBounds(), g);
}

// Splits the panel into a top band of at most 53 pixels and the information text below it. For 500
// by 150 with margin 18, w is 464, h 53 and t 123: the bar starts at x 161 and is 321 wide, ending
// at 482, and the information text runs from y 71 to 132. The jmax calls keep a panel smaller than
// its margins from giving negative sizes.
void AutoUpdateComponent::resized()
{
    const auto m = margin;
    const auto w = juce::jmax (getWidth() - 2 * m, 0);
    const auto h = juce::jmin (juce::jmax (getHeight() - 2 * m, 0), 53);
    const auto t = juce::jmin (w, 123);

    headlineLabel.setBounds (m, m, t, juce::jmax (h - 10, 0));
    progressBar.setBounds (m + t + 20, m + 18, juce::jmax (w - t - 20, 0), 6);
    statusTextEditor.setBounds (m + t, progressBar.getBottom(), progressBar.getWidth(), 38);
    // The information text fills what is left of the panel, down to its margin:
    // a taller box would put its bottom-aligned text out of sight.
    infoTextEditor.setBounds (m, m + h, juce::jmin (w, 400), juce::jmax (getHeight() - 2 * m - h, 0));
}

} // namespace ambiro
