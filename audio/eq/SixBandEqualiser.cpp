/*
 * Filters audio through six biquads in series and an output gain, and keeps a matching response
 * curve for display. A parameter or state key change updates a band record under bandLock,
 * redesigns that band into the requested settings and publishes the whole set under a spin lock;
 * processBlock copies it into the live filters at the start of a block. The same change recomputes
 * the overall curve and notifies listeners. Filters start as pass-through, and bands are designed
 * only once prepareToPlay has supplied a sample rate.
 */
#include "audio/eq/SixBandEqualiser.h"

#include "audio/eq/EqualiserParameters.h"
#include "core/StateKeys.h"

#include <cmath>

namespace ambiro
{

namespace
{
// Point k lies at 20 * 2^(k / 30) Hz: point 30 is 40 Hz, and the last, point 299, is about 20012
// Hz, so the curve just covers the range up to 20 kHz.
constexpr int analysisPointCount = 300;
constexpr double lowestAnalysisFrequency = 20.0;
constexpr double pointsPerOctave = 30.0;

// -120 dB: far below the plot, and keeps log() of a notch's zero finite.
constexpr double minimumMagnitude = 1.0e-6;

// These names are written into saved states. setStateInformation refuses a tree of another type,
// so renaming stateType would make existing states unloadable.
const juce::Identifier stateType { "equaliser" };
const juce::Identifier editorType { "editor" };
const juce::Identifier editorWidthKey { "size-x" };
const juce::Identifier editorHeightKey { "size-y" };

constexpr int defaultEditorWidth = 900;
constexpr int defaultEditorHeight = 500;
constexpr int largestEditorSide = 16384;

std::vector<double> makeAnalysisFrequencies()
{
    std::vector<double> result ((size_t) analysisPointCount);

    for (size_t k = 0; k < result.size(); ++k)
        result[k] = lowestAnalysisFrequency * std::pow (2.0, (double) k / pointsPerOctave);

    return result;
}

// The results are positions in the list from makeDefaultBands, so they must follow any change to
// its order. Bands 0, 3 and 5 have no state key.
int bandForStateKey (const juce::Identifier& key)
{
    if (key == StateKeys::EQLow)
        return 1;

    if (key == StateKeys::EQMid)
        return 2;

    if (key == StateKeys::EQHigh)
        return 4;

    return -1;
}
} // namespace

// Members are initialised in declaration order: undoManager must exist before parameters takes its
// address, and frequencies before overall takes its size. The lambda holds `this`, so the value
// source lives exactly as long as the processor that owns the parameters.
SixBandEqualiser::SixBandEqualiser()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (
          *this, &undoManager, "PARAMS",
          EqualiserParameters::createLayout ([this] (const juce::String& id) { return currentParameterValue (id); }))
    , frequencies (makeAnalysisFrequencies())
    , bands (makeDefaultBands())
    , overall (frequencies.size(), 1.0)
{
    for (auto& band : bands)
        band.magnitudes.assign (frequencies.size(), 1.0);

    // A band whose design is not available yet must leave the signal unchanged. This also gives
    // defined values to coefficients that ChainSettings does not initialise itself.
    requested.coefficients.fill (passThroughBiquad);

    // Assigning through the pointer keeps the state object that the duplicator shares between its
    // channels, and fixes its size as a biquad for the later copies in applySettings.
    for (auto& filter : filters)
        *filter.state = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

    // With no ramp, a new output gain applies in full from the first sample of the block that
    // picks it up.
    outputGain.setRampDurationSeconds (0.0);
    outputGain.setGainLinear (1.0f);

    // These words must equal the field constants of EqualiserParameters, because parameterChanged
    // compares the end of the id with those.
    for (int i = 0; i < bandCount(); ++i)
        for (const auto* field : { "type", "frequency", "quality", "gain", "active" })
            parameters.addParameterListener (parameterIdFor (i, field), this);

    parameters.addParameterListener (EqualiserParameters::outputId, this);

    parameters.state = juce::ValueTree (stateType);

    // Comes last so that the snapshot holds the default parameters under the "equaliser" type;
    // restoreDefaultState feeds it to setStateInformation, which accepts no other type.
    getStateInformation (defaultState);
}

SixBandEqualiser::~SixBandEqualiser()
{
    // Stops the analysers before any member is destroyed, even when releaseResources was never
    // called.
    inputAnalyser.stop();
    outputAnalyser.stop();
}

//==============================================================================
void SixBandEqualiser::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate <= 0.0)
        return;

    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize),
                                        (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };

    ChainSettings settings;

    {
        // The lock covers the design work and the copy into a local. The filters below belong to
        // the audio side, so they are prepared and loaded from that copy without holding bandLock.
        const juce::ScopedLock lock (bandLock);
        sampleRate = newSampleRate;

        // sampleRate has to be set first, since redesignBand does nothing without one. The designs
        // come from the band records, which may hold gains set by state keys, and not from the
        // parameters.
        for (int i = 0; i < bandCount(); ++i)
            redesignBand (i);

        requested.outputGain = currentParameterValue (EqualiserParameters::outputId);
        updateBypassStates();
        refreshResponse();

        // Also replaces anything published before this preparation, which was
        // made without coefficients.
        publishSettings();
        settings = requested;
    }

    for (auto& filter : filters)
        filter.prepare (spec);

    outputGain.prepare (spec);
    // Settings go in after prepare, and the gain is reset after its target is set, so playback
    // starts at the requested gain.
    applySettings (settings);
    outputGain.reset();
    preparedChannels = (int) spec.numChannels;

    // A whole second of samples, for example 48000 at 48 kHz.
    const auto oneSecond = (int) newSampleRate;
    inputAnalyser.setup (oneSecond, (float) newSampleRate);
    outputAnalyser.setup (oneSecond, (float) newSampleRate);
}

void SixBandEqualiser::releaseResources()
{
    inputAnalyser.stop();
    outputAnalyser.stop();
}

void SixBandEqualiser::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // Unprepared, there are no per-channel filters to run: the block passes unchanged.
    if (preparedChannels == 0)
        return;

    // Done once per block, before any filter runs, so a block is never processed with a mixture of
    // two settings.
    takePublishedSettings();

    // Channels beyond the prepared count have no filter state and pass unchanged.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    // Read once, so that input and output are both analysed or both skipped even if an editor
    // opens or closes during the block.
    const auto feedAnalysers = openEditors.load() > 0;

    // Must come before filtering, which overwrites the buffer in place.
    if (feedAnalysers)
        inputAnalyser.pushSamples (buffer, numChannels);

    if (needsReset)
    {
        for (auto& filter : filters)
            filter.reset();

        outputGain.reset();
        needsReset = false;
    }

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    // In series, the magnitudes of the bands multiply, which is how refreshResponse computes the
    // overall curve.
    for (size_t i = 0; i < filters.size(); ++i)
        if (! bypassed[i])
            filters[i].process (context);

    outputGain.process (context);

    if (feedAnalysers)
        outputAnalyser.pushSamples (buffer, numChannels);
}

void SixBandEqualiser::takePublishedSettings() noexcept
{
    // Most blocks have nothing new and end here without touching the lock. The acquire pairs with
    // the release store in publishSettings.
    if (! publishPending.load (std::memory_order_acquire))
        return;

    const juce::SpinLock::ScopedTryLockType lock (publishLock);

    // Busy: the message thread is writing a newer set; take it with the next block.
    if (! lock.isLocked())
        return;

    // Cleared while the lock is held, so a publication cannot slip in between the clearing and the
    // copy; a later one sets the flag again for the next block.
    publishPending.store (false, std::memory_order_relaxed);
    applySettings (published);
}

void SixBandEqualiser::applySettings (const ChainSettings& settings) noexcept
{
    // Every band is a biquad from construction on, so this is a plain copy into
    // the existing coefficient storage: no filter changes order or reallocates.
    for (size_t i = 0; i < filters.size(); ++i)
    {
        auto* raw = filters[i].state->getRawCoefficients();
        std::copy (settings.coefficients[i].begin(), settings.coefficients[i].end(), raw);
    }

    bypassed = settings.bypassed;
    outputGain.setGainLinear (settings.outputGain);
}

//==============================================================================
juce::AudioProcessorEditor* SixBandEqualiser::createEditor()
{
    // Ownership passes to the caller as a raw pointer, as JUCE expects.
    return editorFactory != nullptr ? editorFactory (*this).release() : nullptr;
}

void SixBandEqualiser::getStateInformation (juce::MemoryBlock& destination)
{
    // The size is written into the live tree before copyState so that the copy contains it. The
    // null undo manager keeps these writes out of the undo history.
    auto editor = parameters.state.getOrCreateChildWithName (editorType, nullptr);
    editor.setProperty (editorWidthKey, editorWidth, nullptr);
    editor.setProperty (editorHeightKey, editorHeight, nullptr);

    destination.reset();
    juce::MemoryOutputStream stream (destination, false);
    parameters.copyState().writeToStream (stream);
}

void SixBandEqualiser::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto tree = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);

    // Anything but one of our own trees would leave the parameters half-set.
    if (! tree.isValid() || ! tree.hasType (stateType))
        return;

    // Changed parameters come back through parameterChanged, which redesigns their bands. The call
    // also clears the undo history.
    parameters.replaceState (tree);

    const auto editor = tree.getChildWithName (editorType);

    // A state without an editor child still restores the parameters and leaves the current size
    // alone.
    if (! editor.isValid())
        return;

    // A missing side takes the default, while a stored one is held to 1..16384: 0 becomes 1 and
    // 20000 becomes 16384.
    const auto readSide = [&editor] (const juce::Identifier& key, int fallback)
    { return juce::jlimit (1, largestEditorSide, (int) editor.getProperty (key, fallback)); };

    setEditorSize (readSide (editorWidthKey, defaultEditorWidth), readSide (editorHeightKey, defaultEditorHeight));

    if (auto* active = getActiveEditor())
        active->setSize (editorWidth, editorHeight);
}

bool SixBandEqualiser::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Audio is processed in place, channel by channel, so input and output must have the same
    // layout; its size does not matter here.
    return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet();
}

//==============================================================================
void SixBandEqualiser::parameterChanged (const juce::String& parameterId, float newValue)
{
    // A NaN or infinity stored in a band record would spread into its coefficients and the
    // response.
    if (! std::isfinite (newValue))
        return;

    const juce::ScopedLock lock (bandLock);

    // The output gain is not part of any filter design, so it is published without a redesign.
    if (parameterId == EqualiserParameters::outputId)
    {
        requested.outputGain = newValue;
        publishSettings();
        refreshResponse();
        return;
    }

    const auto index = bandIndexForParameter (parameterId);

    if (! juce::isPositiveAndBelow (index, bandCount()))
        return;

    auto& band = bands[(size_t) index];
    // Splitting at the last "-" would also work for a band word containing one: "Low Mids-gain"
    // gives "gain".
    const auto field = parameterId.fromLastOccurrenceOf ("-", false, false);

    // Values arrive in plain form, so the third filter type arrives as 2.0.
    if (field == EqualiserParameters::typeField)
        band.type = (int) newValue;
    else if (field == EqualiserParameters::frequencyField)
        band.frequency = newValue;
    else if (field == EqualiserParameters::qualityField)
        band.quality = newValue;
    else if (field == EqualiserParameters::gainField)
        band.gain = newValue;
    else if (field == EqualiserParameters::activeField)
        band.active = newValue >= 0.5f;
    else
        return;

    recomputeBand (index);
}

void SixBandEqualiser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    const auto index = bandForStateKey (key);

    // The application tree also reports keys unrelated to the equaliser; they leave before the
    // lock is taken.
    if (index < 0)
        return;

    const juce::ScopedLock lock (bandLock);
    // Only the band record changes, not the gain parameter, so bandAt may differ from the
    // parameter until the parameter changes again.
    bands[(size_t) index].gain = sanitiseBandGain (tree.getProperty (key));
    recomputeBand (index);
}

//==============================================================================
void SixBandEqualiser::redesignBand (int index)
{
    if (sampleRate <= 0.0)
        return;

    auto& band = bands[(size_t) index];

    // An unknown type keeps the band's previous filter.
    if (auto response = ambiro::designBand (band, sampleRate, frequencies))
    {
        // Coefficients and magnitudes are replaced together, so the drawn curve describes the
        // filter in use.
        requested.coefficients[(size_t) index] = response->coefficients;
        band.magnitudes = std::move (response->magnitudes);
    }
}

void SixBandEqualiser::recomputeBand (int index)
{
    // Before the first preparation there is no rate to design for; the band
    // record alone changes and prepareToPlay designs every band.
    if (sampleRate <= 0.0)
        return;

    // The design comes first because the next call publishes the coefficients and multiplies the
    // magnitudes it produces.
    redesignBand (index);
    applyBypassStates();
}

bool SixBandEqualiser::isSoloValid() const
{
    return juce::isPositiveAndBelow (soloBand, bandCount());
}

void SixBandEqualiser::updateBypassStates()
{
    // A valid solo overrides the active flags: with band 2 soloed, the other five are bypassed and
    // band 2 runs even if it is inactive. Without one, a band is bypassed when it is not active.
    for (size_t i = 0; i < bands.size(); ++i)
        requested.bypassed[i] = isSoloValid() ? (int) i != soloBand : ! bands[i].active;
}

void SixBandEqualiser::applyBypassStates()
{
    updateBypassStates();
    publishSettings();
    refreshResponse();
}

void SixBandEqualiser::refreshResponse()
{
    // The product is rebuilt from the output gain every time, because a band cannot be divided out
    // again once a notch has made a point zero. With gain 0.5 and one active band at 2.0, a point
    // ends at 1.0.
    std::fill (overall.begin(), overall.end(), (double) requested.outputGain);

    const auto multiplyBy = [this] (const EqBand& band)
    {
        for (size_t k = 0; k < overall.size() && k < band.magnitudes.size(); ++k)
            overall[k] *= band.magnitudes[k];
    };

    // Chooses bands by the same rule as updateBypassStates; the two must change together or the
    // curve will no longer match the sound.
    if (isSoloValid())
    {
        multiplyBy (bands[(size_t) soloBand]);
    }
    else
    {
        for (const auto& band : bands)
            if (band.active)
                multiplyBy (band);
    }

    // The message is delivered asynchronously, so listeners do not run inside this call while
    // bandLock is held.
    sendChangeMessage();
}

void SixBandEqualiser::publishSettings()
{
    // Held only for a copy, since the audio thread gives up for a block when it finds the lock
    // taken. A set not yet picked up may be overwritten, because each one is complete.
    const juce::SpinLock::ScopedLockType lock (publishLock);
    published = requested;
    publishPending.store (true, std::memory_order_release);
}

float SixBandEqualiser::currentParameterValue (const juce::String& parameterId) const
{
    // The raw value is atomic, so text conversions can read it without bandLock. An unknown id
    // gives 0.
    if (const auto* value = parameters.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

//==============================================================================
std::optional<EqBand> SixBandEqualiser::bandAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, bandCount()))
        return std::nullopt;

    const juce::ScopedLock lock (bandLock);
    // Returned as a copy, so the caller can use it after the lock is released.
    return bands[(size_t) index];
}

juce::String SixBandEqualiser::bandLabel (int index) const
{
    if (const auto band = bandAt (index))
        return band->name;

    return juce::translate ("unknown");
}

juce::Colour SixBandEqualiser::bandColour (int index) const
{
    if (const auto band = bandAt (index))
        return band->colour;

    return juce::Colour (0xffc0c0c0);
}

juce::String SixBandEqualiser::bandIdWord (int index)
{
    return getBandIdWord (index);
}

juce::String SixBandEqualiser::parameterIdFor (int index, const juce::String& field)
{
    return EqualiserParameters::parameterIdFor (index, field);
}

int SixBandEqualiser::bandIndexForParameter (const juce::String& parameterId)
{
    return EqualiserParameters::bandIndexForParameter (parameterId);
}

bool SixBandEqualiser::isBandSoloed (int index) const
{
    const juce::ScopedLock lock (bandLock);
    return index == soloBand;
}

void SixBandEqualiser::setSoloIndex (int index)
{
    const juce::ScopedLock lock (bandLock);
    // An index outside the bands is stored as it is, and isSoloValid then treats it as no solo.
    soloBand = index;
    applyBypassStates();
}

std::vector<double> SixBandEqualiser::overallMagnitudes() const
{
    const juce::ScopedLock lock (bandLock);
    return overall;
}

void SixBandEqualiser::buildResponsePath (juce::Path& path, const std::vector<double>& magnitudes,
                                          juce::Rectangle<int> bounds, double pixelsPerDoubling)
{
    path.clear();

    if (magnitudes.empty())
        return;

    const auto centreY = bounds.getY() + bounds.getHeight() / 2;

    const auto yFor = [&] (double magnitude)
    {
        // Also maps NaN to the floor.
        const auto floored = magnitude > minimumMagnitude ? magnitude : minimumMagnitude;
        // y grows downwards, so larger magnitudes subtract. With a centre of 120 and 20 pixels per
        // doubling, magnitude 1 lies at 120, 2 at 100 and 0.5 at 140.
        return (float) juce::roundToInt (centreY - pixelsPerDoubling * std::log (floored) / std::log (2.0));
    };

    path.startNewSubPath ((float) bounds.getX(), yFor (magnitudes.front()));

    for (size_t i = 1; i < magnitudes.size(); ++i)
    {
        // Dividing by the point count makes 30 points, one octave, a tenth of the width. At 600
        // pixels, point 150 lies 300 from the left and point 299 at 598.
        const auto x = juce::roundToInt (bounds.getX() + (double) i * bounds.getWidth() / (double) analysisPointCount);
        path.lineTo ((float) x, yFor (magnitudes[i]));
    }
}

void SixBandEqualiser::buildAnalyserPath (juce::Path& path, juce::Rectangle<float> bounds, float lowestFrequency,
                                          bool input) const
{
    (input ? inputAnalyser : outputAnalyser).buildPath (path, bounds, lowestFrequency);
}

bool SixBandEqualiser::hasNewAnalyserData()
{
    return inputAnalyser.takeNewData() || outputAnalyser.takeNewData();
}

juce::Rectangle<int> SixBandEqualiser::editorSize() const
{
    return { editorWidth, editorHeight };
}

void SixBandEqualiser::setEditorSize (int width, int height)
{
    // Only records the size for the next saved state; an open editor is not resized here.
    editorWidth = width;
    editorHeight = height;
}

void SixBandEqualiser::restoreDefaultState()
{
    // Goes through the normal load path, so parameter listeners are notified and an open editor is
    // resized as well.
    setStateInformation (defaultState.getData(), (int) defaultState.getSize());
}

} // namespace ambiro
