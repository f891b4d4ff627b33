#pragma once

#include "audio/eq/EqualiserBand.h"
#include "audio/eq/SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace ambiro
{

/** The six-band parametric equaliser with an output gain stage that follows the
    binaural renderer.

    Its parameters live in an AudioProcessorValueTreeState; three band gains also
    follow the application state keys EQLow (the low shelf), EQMid (the 750 Hz
    peak) and EQHigh (the high shelf) once the processor listens to that tree.

    Threads: parameters, state keys and the editor's calls arrive on the message
    thread (prepareToPlay may come from whichever thread opens the device, never
    while processBlock runs). All filter design and response computation happens
    there. The audio thread only runs fixed-order biquads: it picks up a new set
    of coefficients, bypass flags and output gain with a try-lock at the start of
    a block, so it never waits and never allocates.
*/
class SixBandEqualiser
    : public juce::AudioProcessor
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::ChangeBroadcaster
    , public juce::ValueTree::Listener
{
public:
    SixBandEqualiser();
    ~SixBandEqualiser() override;

    //==============================================================================
    const juce::String getName() const override { return {}; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    /** The editor comes from the interface, which installs how to build it
        (see setEditorFactory); without a factory there is none.
    */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    using EditorFactory = std::function<std::unique_ptr<juce::AudioProcessorEditor> (SixBandEqualiser&)>;

    /** Message thread: how createEditor builds an editor for this processor. */
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override { }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override { }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    /** Follows EQLow, EQMid and EQHigh of the application state tree. A value
        that is not a positive finite number (text, zero, a missing key) counts
        as unity gain, and all are held to +-24 dB.
    */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    //==============================================================================
    static constexpr int bandCount() { return equaliserBandCount; }

    /** A copy of band `index` as last applied, or nothing for an index out of range. */
    std::optional<EqBand> bandAt (int index) const;
    juce::String bandLabel (int index) const;
    juce::Colour bandColour (int index) const;

    static juce::String bandIdWord (int index);
    static juce::String parameterIdFor (int index, const juce::String& field);
    static int bandIndexForParameter (const juce::String& parameterId);

    bool isBandSoloed (int index) const;

    /** Lets only band `index` through (whatever the active flags say); -1 for none. */
    void setSoloIndex (int index);

    /** The whole equaliser's response (linear) at the analysis frequencies. */
    std::vector<double> overallMagnitudes() const;

    /** The 300 analysis frequencies, 20 Hz upwards in steps of 1/30 octave. */
    const std::vector<double>& analysisFrequencies() const noexcept { return frequencies; }

    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }

    /** Draws a response curve: one doubling of the magnitude moves
        `pixelsPerDoubling` up from the vertical centre of `bounds`. Magnitudes
        are floored first, so a notch's zero never reaches log(0).
    */
    static void buildResponsePath (juce::Path& path, const std::vector<double>& magnitudes, juce::Rectangle<int> bounds,
                                   double pixelsPerDoubling);

    void buildAnalyserPath (juce::Path& path, juce::Rectangle<float> bounds, float lowestFrequency, bool input) const;

    /** Whether either analyser has a new spectrum since the last call. */
    bool hasNewAnalyserData();

    SpectrumAnalyser& getAnalyser (bool input) noexcept { return input ? inputAnalyser : outputAnalyser; }

    juce::Rectangle<int> editorSize() const;
    void setEditorSize (int width, int height);

    /** Puts every parameter and the editor size back to their defaults. */
    void restoreDefaultState();

    /** Called by the editor: while one is open the audio thread feeds the analysers. */
    void editorOpened() noexcept { ++openEditors; }
    void editorClosed() noexcept { --openEditors; }

private:
    struct ChainSettings
    {
        std::array<BiquadCoefficients, equaliserBandCount> coefficients;
        std::array<bool, equaliserBandCount> bypassed {};
        float outputGain = 1.0f;
    };

    using BandFilter
        = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    float currentParameterValue (const juce::String& parameterId) const;
    bool isSoloValid() const;

    // These run with bandLock held.
    void redesignBand (int index);
    void recomputeBand (int index);
    void updateBypassStates();
    void applyBypassStates();
    void refreshResponse();
    void publishSettings();

    // Audio thread (or prepareToPlay, which never overlaps it).
    void takePublishedSettings() noexcept;
    void applySettings (const ChainSettings& settings) noexcept;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    const std::vector<double> frequencies;

    mutable juce::CriticalSection bandLock;
    std::vector<EqBand> bands;
    std::vector<double> overall;
    double sampleRate = 0.0;
    int soloBand = -1;
    ChainSettings requested;

    juce::SpinLock publishLock;
    ChainSettings published;
    std::atomic<bool> publishPending { false };

    std::array<BandFilter, equaliserBandCount> filters;
    std::array<bool, equaliserBandCount> bypassed {};
    juce::dsp::Gain<float> outputGain;
    int preparedChannels = 0;
    bool needsReset = true;

    SpectrumAnalyser inputAnalyser;
    SpectrumAnalyser outputAnalyser;
    std::atomic<int> openEditors { 0 };
    EditorFactory editorFactory;

    int editorWidth = 900;
    int editorHeight = 500;
    juce::MemoryBlock defaultState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SixBandEqualiser)
};

/** The audio engine holds the equaliser under this name. */
using FrequalizerAudioProcessor = SixBandEqualiser;

} // namespace ambiro
