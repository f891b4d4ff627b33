#pragma once

#include "ui/sonar/SonarView.h"

#include <array>
#include <optional>

namespace ambiro
{

/** The Sonar screen's controller: the mode buttons step the listening mode,
    the ring follows the levels the engine measures (within a decibel range
    that follows their recent average and the sensitivity), the mode, the
    transparency and the window size follow the tree, and leaving the screen
    always unlocks it.

    Message thread; tree changes that arrive on another thread are handed to
    it, and refreshModeAvailability may be called from any thread.
*/
class SonarViewCon
    : public SonarView
    , public juce::ValueTree::Listener
{
public:
    explicit SonarViewCon (juce::ValueTree tree);
    ~SonarViewCon() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void visibilityChanged() override;

    /** Enables the mode buttons the spatial state and the HRTF allow. */
    void refreshModeAvailability();

    /** The eight levels of a `TEMP_SonarLevels` block (little-endian floats),
        or nothing when the value is not such a block.
    */
    static std::optional<std::array<float, 8>> readLevels (const juce::var& block);

    /** The engine's levels in the ring's slots: with 8 channels the two
        surround pairs change places; with 6 the first pair also carries the
        second.
    */
    static std::array<float, 8> arrangeForRing (const std::array<float, 8>& levels, int surroundType);

    /** The ring's decibel range for the average level and the sensitivity:
        top min(1, a - d), bottom max(-100, a + d), d = 20 log10 s (-100 for
        s <= 0).
    */
    static std::pair<float, float> displayRange (float averageDb, float sensitivity);

    /** The ring's opacity for a `SonarWindowTransparency`: t + 0.4 from 0.2 on, else 0.6. */
    static float ringOpacity (double transparency);

    /** One level step: copies the block into the ring, recomputes its range
        and posts its repaint (nothing when the block is not one).
    */
    void takeLevels (const juce::var& block);

    /** The step for a ring that shows and is enabled. */
    static void stepRing (DirectionRing& ring, const std::array<float, 8>& levels, int surroundType);

private:
    void react (const juce::Identifier& key);
    void modeClicked();

    const juce::Component::SafePointer<SonarViewCon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonarViewCon)
};

} // namespace ambiro
