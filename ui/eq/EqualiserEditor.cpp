/*
 * Draws an equaliser's curves, spectra and drag handles, and turns mouse and knob input into
 * parameter changes. Edits from the plot mostly go through the band's own knobs and type box,
 * whose attachments write the parameters. The equaliser then reports back through the change
 * callback, where refreshCurves() rebuilds the paths and control states that paint() later
 * strokes. A timer separately repaints the plot when new spectrum data is waiting. The mouse
 * handlers share the hovered band: mouseMove() picks it and mouseDrag() acts on it. The layout in
 * resized() must have set the plot rectangle before a position can be converted.
 */
#include "ui/eq/EqualiserEditor.h"

#include "audio/eq/EqualiserParameters.h"

#include <cmath>

namespace ambiro
{

namespace
{
using Attachments = juce::AudioProcessorValueTreeState;

const juce::Colour silver { 0xffc0c0c0 };
const juce::Colour inputSpectrumColour { 0xffadff2f };
const juce::Colour outputSpectrumColour { 0xffcd5c5c };

constexpr float lowestPlotFrequency = 20.0f;
// Ten doublings from 20 Hz put the right edge at 20480 Hz.
constexpr float plotOctaves = 10.0f;
// This is half the plot's height in decibels: it spans 48 dB in total, with 0 dB in the middle.
constexpr float plotRangeDecibels = 24.0f;
// Counted on both sides of the centre, so a handle answers to a strip 9 pixels wide.
constexpr int handleHitRadius = 4;
constexpr int handleRadius = 3;
// Measured from the handle's centre, so it has to stay larger than handleRadius for the guide
// lines to stop short of the disc.
constexpr int handleGap = 5;
// About 30 checks for new spectrum data a second.
constexpr int refreshIntervalMilliseconds = 33;
constexpr float dimmedAlpha = 0.3f;

// From 1000 Hz up the label switches to kHz with one decimal, so 1280 Hz reads "1.3 kHz" and 10240
// Hz reads "10.2 kHz".
juce::String gridFrequencyText (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (frequency) + " Hz";

    return juce::String (frequency / 1000.0f, 1) + " kHz";
}

struct ControlsForType
{
    bool quality;
    bool gain;
};

// Decides which knobs a band's filter type leaves usable. The int is cast to the enum unchecked,
// so a value that matches no case leaves the switch and gets both knobs from the last return.
ControlsForType controlsForType (int type)
{
    switch ((FilterType) type)
    {
        case FilterType::noFilter:
            return { true, true };
        case FilterType::highPass:
        case FilterType::bandPass:
        case FilterType::notch:
        case FilterType::lowPass:
            return { true, false };
        case FilterType::firstOrderHighPass:
        case FilterType::allPass:
        case FilterType::firstOrderAllPass:
        case FilterType::firstOrderLowPass:
            return { false, false };
        case FilterType::lowShelf:
            return { false, true };
        case FilterType::peak:
        case FilterType::highShelf:
            return { true, true };
    }

    return { true, true };
}

void setUpKnob (juce::Slider& knob, const juce::String& tooltip)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    knob.setTooltip (juce::translate (tooltip));
}
} // namespace

//==============================================================================
class EqualiserEditor::BandEditor
    : public juce::Component
    , public juce::Button::Listener
{
public:
    // Builds one band's controls and binds them to the parameters whose ids are formed from the
    // band index and a field name. The equaliser is held by reference and must outlive this
    // component.
    BandEditor (int bandIndex, SixBandEqualiser& equaliserToEdit) : index (bandIndex), equaliser (equaliserToEdit)
    {
        auto& state = equaliser.parameterState();
        const auto idFor = [this] (const juce::String& field) { return equaliser.parameterIdFor (index, field); };

        // The frame is added first because later siblings lie in front of it. It fills the whole
        // component, so added last it would cover the other controls and take their clicks.
        frame.setText (equaliser.bandLabel (index));
        frame.setTextLabelPosition (juce::Justification::centred);
        frame.setColour (juce::GroupComponent::textColourId, equaliser.bandColour (index));
        frame.setColour (juce::GroupComponent::outlineColourId, equaliser.bandColour (index));
        addAndMakeVisible (frame);

        // The items must be in the box before its attachment is made, because the attachment
        // selects the current entry at once and works out its position from the number of items.
        // Item ids start at 1, as ComboBox reserves 0 for "nothing selected".
        if (auto* choice
            = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (idFor (EqualiserParameters::typeField))))
            filterType.addItemList (choice->choices, 1);

        addAndMakeVisible (filterType);
        typeAttachment = std::make_unique<Attachments::ComboBoxAttachment> (
            state, idFor (EqualiserParameters::typeField), filterType);

        // Sets up one knob and returns the attachment, which the caller must keep: once it is
        // destroyed the knob no longer follows the parameter. The middle of the knob's travel
        // lands on midPoint, so the frequency knob points straight up at 1000 Hz. midPoint must
        // lie strictly inside the parameter's range.
        const auto attachKnob
            = [&] (juce::Slider& knob, const juce::String& field, double midPoint, const juce::String& tooltip)
        {
            setUpKnob (knob, tooltip);
            addAndMakeVisible (knob);
            auto attachment = std::make_unique<Attachments::SliderAttachment> (state, idFor (field), knob);

            // The attachment gives the knob the parameter's linear mapping; the
            // knob's own travel is skewed instead (the parameter snaps the value).
            juce::NormalisableRange<double> travel { knob.getMinimum(), knob.getMaximum() };
            travel.setSkewForCentre (midPoint);
            knob.setNormalisableRange (travel);
            return attachment;
        };

        frequencyAttachment = attachKnob (frequency, EqualiserParameters::frequencyField, 1000.0, "Filter's frequency");
        qualityAttachment
            = attachKnob (quality, EqualiserParameters::qualityField, 1.0, "Filter's steepness (Quality)");
        gainAttachment = attachKnob (gain, EqualiserParameters::gainField, 1.0, "Filter's gain");

        // Solo has no parameter attachment. It reaches the equaliser through buttonClicked() and
        // comes back through updateSoloState().
        solo.setClickingTogglesState (true);
        solo.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff4500));
        solo.setTooltip (juce::translate ("Listen only through this filter (solo)"));
        solo.addListener (this);
        addAndMakeVisible (solo);

        activate.setClickingTogglesState (true);
        activate.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008080));
        activate.setTooltip (juce::translate ("Activate or deactivate this filter"));
        addAndMakeVisible (activate);
        activeAttachment = std::make_unique<Attachments::ButtonAttachment> (
            state, idFor (EqualiserParameters::activeField), activate);
    }

    ~BandEditor() override { solo.removeListener (this); }

    // In a component of 127 by 250 pixels the content is 107 by 210. The type box takes 20 rows,
    // the frequency area the lower 126 of the remaining 190, and quality and gain share the 64
    // rows between.
    void resized() override
    {
        frame.setBounds (getLocalBounds());

        auto content = getLocalBounds().reduced (10, 20);
        filterType.setBounds (content.removeFromTop (20));

        auto frequencyArea = content.removeFromBottom (content.getHeight() * 2 / 3);
        frequency.setBounds (frequencyArea.withTrimmedTop (10));

        // The two buttons overlap the top corners of the frequency knob's bounds. They still get
        // their clicks because they were added after the knobs and so lie in front.
        auto buttons = frequencyArea.reduced (5).removeFromTop (20);
        solo.setBounds (buttons.removeFromLeft (20));
        activate.setBounds (buttons.removeFromRight (20));

        quality.setBounds (content.removeFromLeft (content.getWidth() / 2));
        gain.setBounds (content);
    }

    // The toggle state has already changed when this runs, so it holds the new choice. The
    // equaliser is given a single index, so soloing one band replaces another, and -1 means no
    // solo.
    void buttonClicked (juce::Button* button) override
    {
        if (button == &solo)
            equaliser.setSoloIndex (solo.getToggleState() ? index : -1);
    }

    void updateControls (int type)
    {
        const auto controls = controlsForType (type);
        frequency.setEnabled (true);
        quality.setEnabled (controls.quality);
        gain.setEnabled (controls.gain);
    }

    // Must not notify. If solo moved from band 2 to band 4, a notifying update of band 2's button
    // would run buttonClicked() and set the index to -1, cancelling the new solo.
    void updateSoloState (bool soloed) { solo.setToggleState (soloed, juce::dontSendNotification); }

    // The synchronous notification lets the attachment write the parameter before the call
    // returns. The slider limits the value to its range, so a pointer dragged outside the plot
    // cannot push the frequency or gain past the ends.
    void setFrequency (float newFrequency) { frequency.setValue (newFrequency, juce::sendNotificationSync); }
    void setGain (float newGain) { gain.setValue (newGain, juce::sendNotificationSync); }
    // Takes the zero-based filter type and shifts it to the box's ids, which start at 1; the
    // attachment then passes the choice on to the parameter.
    void setType (int type) { filterType.setSelectedId (type + 1); }

    // Filled by the editor's refreshCurves() and stroked by its paintBands(), so its points are in
    // the editor's coordinates, not this component's.
    juce::Path frequencyResponse;

private:
    const int index;
    SixBandEqualiser& equaliser;

    juce::GroupComponent frame;
    juce::ComboBox filterType;
    juce::Slider frequency, quality, gain;
    juce::TextButton solo { juce::translate ("S") };
    juce::TextButton activate { juce::translate ("A") };

    // Declared after the controls so that they are destroyed first: an attachment unregisters from
    // its control and needs it alive.
    std::unique_ptr<Attachments::ComboBoxAttachment> typeAttachment;
    std::unique_ptr<Attachments::SliderAttachment> frequencyAttachment, qualityAttachment, gainAttachment;
    std::unique_ptr<Attachments::ButtonAttachment> activeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandEditor)
};

//==============================================================================
EqualiserEditor::EqualiserEditor (SixBandEqualiser& equaliserToEdit)
    : juce::AudioProcessorEditor (equaliserToEdit), equaliser (equaliserToEdit)
{
    // The look-and-feel is a member, so the destructor has to detach it before it goes away.
    setLookAndFeel (&lookAndFeel);
    equaliser.editorOpened();

    resetButton.onClick = [this]
    {
        equaliser.restoreDefaultState();
        equaliser.setSoloIndex (-1);
    };
    addAndMakeVisible (resetButton);

    // The band editors must exist before setSize() below, because resized() divides the width by
    // their number. The vector is filled only here, so a band's index stays valid for the editor's
    // lifetime.
    for (int i = 0; i < equaliser.bandCount(); ++i)
    {
        auto& band = *bandEditors.emplace_back (std::make_unique<BandEditor> (i, equaliser));
        addAndMakeVisible (band);
    }

    outputFrame.setText (juce::translate ("Output"));
    outputFrame.setTextLabelPosition (juce::Justification::centred);
    addAndMakeVisible (outputFrame);

    setUpKnob (outputKnob, "Overall Gain");
    addAndMakeVisible (outputKnob);
    outputAttachment = std::make_unique<Attachments::SliderAttachment> (equaliser.parameterState(),
                                                                        EqualiserParameters::outputId, outputKnob);

    setResizable (true, true);
    // The stored size is read before setSize(), which calls resized(), and that writes the current
    // size back to the equaliser.
    const auto size = equaliser.editorSize();
    setSize (size.getWidth(), size.getHeight());

    refreshCurves();

    equaliser.addChangeListener (this);
    startTimer (refreshIntervalMilliseconds);
}

// Undoes the constructor's registrations. The editorClosed() call pairs with editorOpened(), and
// the listener has to be removed because the equaliser can outlive this view.
EqualiserEditor::~EqualiserEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);

    equaliser.removeChangeListener (this);
    equaliser.editorClosed();
}

//==============================================================================
float EqualiserEditor::frequencyAtPosition (float position)
{
    return lowestPlotFrequency * std::pow (2.0f, plotOctaves * position);
}

// The inverse of frequencyAtPosition(). The frequency must be above zero, as the logarithm has no
// finite value there.
float EqualiserEditor::positionOfFrequency (float frequency)
{
    return std::log2 (frequency / lowestPlotFrequency) / plotOctaves;
}

float EqualiserEditor::yOfGain (float gain, float top, float bottom)
{
    // Zero gain has no logarithm and is drawn at the floor, like anything below -24 dB. There is
    // no upper limit, so a gain above +24 dB gives a y beyond `top`. With top 0 and bottom 480,
    // gain 1 lands at 240 and gain 2 at about 180.
    const auto decibels = gain > 0.0f ? juce::jmax (-plotRangeDecibels, 20.0f * std::log10 (gain)) : -plotRangeDecibels;
    return bottom + (top - bottom) * (decibels + plotRangeDecibels) / (2.0f * plotRangeDecibels);
}

float EqualiserEditor::gainAtY (float y, float top, float bottom)
{
    const auto decibels = (y - bottom) * 2.0f * plotRangeDecibels / (top - bottom) - plotRangeDecibels;
    // The bottom edge means silence, not -24 dB: there and below the result is exactly 0, which
    // matches the floor in yOfGain(). The top edge gives about 15.85.
    return decibels > -plotRangeDecibels ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

juce::Point<int> EqualiserEditor::getHandlePosition (int index) const
{
    const auto band = equaliser.bandAt (index);

    // The origin stands for "no such band". It cannot be hit from inside the plot, whose left edge
    // is at x = 6, further away than handleHitRadius.
    if (! band)
        return {};

    const auto x = juce::roundToInt ((float) plotFrame.getX()
                                     + (float) plotFrame.getWidth() * positionOfFrequency (band->frequency));
    const auto y = juce::roundToInt (yOfGain (band->gain, (float) plotFrame.getY(), (float) plotFrame.getBottom()));
    return { x, y };
}

// Ignores the height on purpose of the callers: a band can be picked anywhere along its vertical
// guide line, and mouseMove() tests y itself.
bool EqualiserEditor::isNearHandleX (int index, int x) const
{
    return std::abs (getHandlePosition (index).x - x) <= handleHitRadius;
}

//==============================================================================
void EqualiserEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setFont (12.0f);
    g.setColour (silver);
    g.drawRoundedRectangle (plotFrame.toFloat(), 5.0f, 2.0f);

    paintGrid (g);

    // Set after the frame and grid are drawn, so that only spectra and curves are cut at the
    // plot's edge. Responses and handles can run past ±24 dB, and without the clip they would
    // paint over the surroundings.
    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plotFrame);
    g.setFont (16.0f);

    paintSpectra (g);
    paintBands (g);

    g.setColour (silver);
    g.strokePath (frequencyResponse, juce::PathStrokeType (1.0f));
}

void EqualiserEditor::paintGrid (juce::Graphics& g)
{
    for (int i = 0; i < 10; ++i)
    {
        // The ten divisions coincide with the ten octaves, so the labels double from 20 Hz to
        // 10240 Hz. The first has no line because the frame already marks that edge.
        const auto x = plotFrame.getX() + plotFrame.getWidth() * i / 10;

        if (i > 0)
        {
            g.setColour (silver.withAlpha (dimmedAlpha));
            g.drawVerticalLine (x, (float) plotFrame.getY(), (float) plotFrame.getBottom());
        }

        g.setColour (silver);
        g.drawFittedText (gridFrequencyText (frequencyAtPosition ((float) i / 10.0f)), x + 3,
                          plotFrame.getBottom() - 18, 50, 15, juce::Justification::left, 1);
    }

    // A quarter of the height is 12 dB of the 48 dB range, so these lines mark +12 and -12 dB.
    g.setColour (silver.withAlpha (dimmedAlpha));
    g.drawHorizontalLine (juce::roundToInt (plotFrame.getY() + 0.25 * plotFrame.getHeight()), (float) plotFrame.getX(),
                          (float) plotFrame.getRight());
    g.drawHorizontalLine (juce::roundToInt (plotFrame.getY() + 0.75 * plotFrame.getHeight()), (float) plotFrame.getX(),
                          (float) plotFrame.getRight());

    g.setColour (silver);
    const auto labelX = plotFrame.getX() + 3;
    const auto labelAt = [&] (const juce::String& text, int y)
    { g.drawFittedText (text, labelX, y + 2, 50, 14, juce::Justification::left, 1); };

    labelAt ("24 dB", plotFrame.getY());
    labelAt ("12 dB", juce::roundToInt (plotFrame.getY() + 0.25 * plotFrame.getHeight()));
    labelAt (" 0 dB", juce::roundToInt (plotFrame.getY() + 0.5 * plotFrame.getHeight()));
    labelAt ("-12 dB", juce::roundToInt (plotFrame.getY() + 0.75 * plotFrame.getHeight()));
}

void EqualiserEditor::paintSpectra (juce::Graphics& g)
{
    const auto textArea = plotFrame.reduced (8);

    // One path object serves both spectra, so the input curve has to be stroked before the second
    // build reuses it.
    equaliser.buildAnalyserPath (analyserPath, plotFrame.toFloat(), lowestPlotFrequency, true);
    g.setColour (inputSpectrumColour);
    g.drawFittedText ("Input", textArea, juce::Justification::topRight, 1);
    g.strokePath (analyserPath, juce::PathStrokeType (1.0f));

    equaliser.buildAnalyserPath (analyserPath, plotFrame.toFloat(), lowestPlotFrequency, false);
    g.setColour (outputSpectrumColour);
    g.drawFittedText ("Output", textArea.translated (0, 20).withTrimmedBottom (40), juce::Justification::topRight, 1);
    g.strokePath (analyserPath, juce::PathStrokeType (1.0f));
}

void EqualiserEditor::paintBands (juce::Graphics& g)
{
    for (size_t i = 0; i < bandEditors.size(); ++i)
    {
        const auto band = equaliser.bandAt ((int) i);

        if (! band)
            continue;

        // The curve's brightness shows whether the band is active, the handle's whether it is
        // hovered; the two are independent.
        g.setColour (band->active ? band->colour : band->colour.withAlpha (dimmedAlpha));
        g.strokePath (bandEditors[i]->frequencyResponse, juce::PathStrokeType (1.0f));

        g.setColour (hoveredBand == (int) i ? band->colour : band->colour.withAlpha (dimmedAlpha));
        const auto handle = getHandlePosition ((int) i);
        g.drawVerticalLine (handle.x, (float) plotFrame.getY(), (float) (handle.y - handleGap));
        g.drawVerticalLine (handle.x, (float) (handle.y + handleGap), (float) plotFrame.getBottom());
        g.fillEllipse ((float) (handle.x - handleRadius), (float) (handle.y - handleRadius), 2.0f * handleRadius,
                       2.0f * handleRadius);
    }
}

// At 900 by 500 with six bands, the lower 250 rows go to the controls in seven columns of 127
// pixels. The output column takes the remaining 132, rounding included, and the plot ends up 888
// by 238 at (6, 6).
void EqualiserEditor::resized()
{
    equaliser.setEditorSize (getWidth(), getHeight());

    plotFrame = getLocalBounds().reduced (3);

    auto bandSpace = plotFrame.removeFromBottom (juce::jmin (plotFrame.getHeight(), getHeight() / 2));
    const auto columnWidth = bandSpace.getWidth() / ((int) bandEditors.size() + 1);

    for (auto& bandEditor : bandEditors)
        bandEditor->setBounds (bandSpace.removeFromLeft (columnWidth));

    outputFrame.setBounds (bandSpace.removeFromTop (bandSpace.getHeight() / 2));
    outputKnob.setBounds (outputFrame.getBounds().reduced (8));
    resetButton.setBounds (bandSpace.removeFromTop (juce::jmin (45, bandSpace.getHeight())).reduced (8, 4));

    plotFrame.reduce (3, 3);

    // The paths are built in pixels for the current plot rectangle, so they are stale as soon as
    // it changes.
    refreshCurves();
}

void EqualiserEditor::refreshCurves()
{
    // For a plot 480 pixels high this is about 60.6, close to the 60.2 pixels by which yOfGain()
    // moves a handle when its gain doubles.
    const auto pixelsPerDoubling = 2.0 * plotFrame.getHeight() / juce::Decibels::decibelsToGain (24.0);

    for (size_t i = 0; i < bandEditors.size(); ++i)
    {
        auto& bandEditor = *bandEditors[i];

        // A band the equaliser does not return keeps its previous curve and control states.
        if (const auto band = equaliser.bandAt ((int) i))
        {
            bandEditor.updateControls (band->type);
            equaliser.buildResponsePath (bandEditor.frequencyResponse, band->magnitudes, plotFrame.translated (1, 0),
                                         pixelsPerDoubling);
        }

        bandEditor.updateSoloState (equaliser.isBandSoloed ((int) i));
    }

    equaliser.buildResponsePath (frequencyResponse, equaliser.overallMagnitudes(), plotFrame, pixelsPerDoubling);
}

//==============================================================================
void EqualiserEditor::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (plotFrame.contains (position))
    {
        // The search stops at the first match, so where handles share a column the band with the
        // lowest index is chosen.
        for (int i = 0; i < (int) bandEditors.size(); ++i)
        {
            if (! isNearHandleX (i, position.x))
                continue;

            if (std::abs (getHandlePosition (i).y - position.y) <= handleHitRadius)
            {
                // getParameter() returns null for an id the state does not hold, so this asks
                // whether the band has a gain to drag.
                gainDrag = equaliser.parameterState().getParameter (
                               equaliser.parameterIdFor (i, EqualiserParameters::gainField))
                           != nullptr;
                setMouseCursor (juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));
            }
            else
            {
                setMouseCursor (juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
            }

            // Repaints only when the highlight moves to another band, not for each pixel travelled
            // along the same one.
            if (i != hoveredBand)
            {
                hoveredBand = i;
                repaint (plotFrame);
            }

            return;
        }
    }

    hoveredBand = -1;
    gainDrag = false;
    setMouseCursor (juce::MouseCursor (juce::MouseCursor::NormalCursor));
    repaint (plotFrame);
}

void EqualiserEditor::mouseDrag (const juce::MouseEvent& event)
{
    // The band is the one mouseMove() last chose; no move events arrive while a button is held, so
    // it stays fixed even when the pointer leaves its column. The check rejects -1, and the empty
    // test prevents a division by a zero width.
    if (! juce::isPositiveAndBelow (hoveredBand, (int) bandEditors.size()) || plotFrame.isEmpty())
        return;

    auto& bandEditor = *bandEditors[(size_t) hoveredBand];
    // With the plot at x = 6 and 888 wide, a pointer at 450 gives 0.5, which is 640 Hz.
    const auto position = (event.position.x - (float) plotFrame.getX()) / (float) plotFrame.getWidth();
    bandEditor.setFrequency (frequencyAtPosition (position));

    if (gainDrag)
        bandEditor.setGain (gainAtY (event.position.y, (float) plotFrame.getY(), (float) plotFrame.getBottom()));
}

void EqualiserEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (! plotFrame.contains (position))
        return;

    // Unlike the other handlers this one does not stop at the first match, so overlapping bands
    // are toggled together.
    for (int i = 0; i < (int) bandEditors.size(); ++i)
    {
        if (! isNearHandleX (i, position.x))
            continue;

        if (auto* active
            = equaliser.parameterState().getParameter (equaliser.parameterIdFor (i, EqualiserParameters::activeField)))
        {
            // The gesture pair brackets the change so that a host recording automation sees one
            // complete edit. Values here are normalised, hence the 0.5 threshold between off and
            // on.
            active->beginChangeGesture();
            active->setValueNotifyingHost (active->getValue() < 0.5f ? 1.0f : 0.0f);
            active->endChangeGesture();
        }
    }
}

void EqualiserEditor::mouseDown (const juce::MouseEvent& event)
{
    // A plain left press needs no work here, as the drag relies on the band already hovered.
    if (! event.mods.isPopupMenu() || ! plotFrame.contains (event.getPosition()))
        return;

    for (int i = 0; i < (int) bandEditors.size(); ++i)
    {
        if (isNearHandleX (i, event.getPosition().x))
        {
            showTypeMenu (i, event.getScreenPosition());
            return;
        }
    }
}

void EqualiserEditor::showTypeMenu (int index, juce::Point<int> screenPosition)
{
    const auto band = equaliser.bandAt (index);

    if (! band)
        return;

    // The menu is a member that is reused, so old entries must go first. Ids are the type plus 1
    // because the menu reports 0 when it is dismissed without a choice.
    contextMenu.clear();
    const auto names = getFilterTypeNames();

    for (int type = 0; type < names.size(); ++type)
        contextMenu.addItem (type + 1, juce::translate (names[type]), true, type == band->type);

    // The menu returns at once and its callback runs later, by when the editor may have been
    // closed. The safe pointer is then null and the choice is dropped.
    const juce::Component::SafePointer<EqualiserEditor> safeThis (this);
    contextMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                                   { screenPosition.x, screenPosition.y, 1, 1 }),
                               [safeThis, index] (int chosen)
                               {
                                   if (safeThis != nullptr && chosen > 0)
                                       safeThis->bandEditors[(size_t) index]->setType (chosen - 1);
                               });
}

//==============================================================================
void EqualiserEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshCurves();
    repaint();
}

void EqualiserEditor::timerCallback()
{
    // Only the plot shows spectra, so the knobs are left alone, and nothing is repainted while no
    // new data comes in.
    if (equaliser.hasNewAnalyserData())
        repaint (plotFrame);
}

} // namespace ambiro
