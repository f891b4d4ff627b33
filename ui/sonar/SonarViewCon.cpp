/*
 * Connects the state tree to the Sonar screen. A property change reaches react, on the message
 * thread, which reads the current value from the tree and updates the buttons, the ring or the
 * stored window side. Level blocks go on through takeLevels, readLevels and stepRing, which sorts
 * them into the ring's slots, sets its decibel range and posts a repaint. Visibility gates this
 * flow: a hidden view ignores levels, stops raising its windows and clears TEMP_Parked.
 */
#include "ui/sonar/SonarViewCon.h"

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/SurroundLayout.h"
#include "ui/toolkit/ModeButtonLNF.h"

#include <cmath>
#include <cstring>

namespace ambiro
{
namespace
{
namespace Keys = StateKeys;
}

SonarViewCon::SonarViewCon (juce::ValueTree stateTree) : SonarView (stateTree)
{
    tree.addListener (this);

    for (auto* button : { &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton })
        button->onClick = [this] { modeClicked(); };

    // Runs the same reactions a change would, so the view starts from the stored settings. This
    // also sets sonarSide before a derived constructor asks for its size.
    for (const auto* key : { &Keys::AmbiroLevel, &Keys::GameMode, &Keys::DoConvolution, &Keys::SurroundType,
                             &Keys::SonarWindowTransparency, &Keys::VisualizerSensitivity, &Keys::SonarWindowSize })
        react (*key);

    SonarViewCon::visibilityChanged();
}

SonarViewCon::~SonarViewCon()
{
    tree.removeListener (this);
}

void SonarViewCon::modeClicked()
{
    // Stored before the command is posted, so GameModeSonar holds the mode that was current at the
    // click. The visible button changes only when GameMode does.
    tree.setProperty (Keys::GameModeSonar, tree.getProperty (Keys::GameMode), nullptr);
    invokeCommandAsync (CommandIds::IterateGameMode);
}

void SonarViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        react (key);
        return;
    }

    // Tree listeners run on the thread that set the property. Only the key travels, so react reads
    // the value current when the message runs, and copying self avoids making a new weak reference
    // to the component on the foreign thread.
    juce::MessageManager::callAsync (
        [safe = self, key]
        {
            if (auto* view = safe.getComponent())
                view->react (key);
        });
}

void SonarViewCon::react (const juce::Identifier& key)
{
    if (key == Keys::DoConvolution || key == Keys::TEMP_HRTFhasCFIR || key == Keys::TEMP_HRTFhasNFIR)
    {
        refreshModeAvailability();
    }
    else if (key == Keys::GameMode)
    {
        const int mode = tree.getProperty (Keys::GameMode, 0);

        // Any other mode leaves the button that is showing in place, so the screen is not left
        // without one.
        if (mode >= 0 && mode <= 2)
        {
            modeAmbiroButton.setVisible (mode == 0);
            modeCloseCombatButton.setVisible (mode == 1);
            modeAwakenButton.setVisible (mode == 2);
        }
    }
    else if (key == Keys::TEMP_SonarLevels)
    {
        if (! isVisible())
            return;

        if (! static_cast<bool> (tree.getProperty (Keys::DoConvolution, false)))
            directionRing.clear();
        else
            takeLevels (tree.getProperty (Keys::TEMP_SonarLevels));
    }
    else if (key == Keys::VisualizerSensitivity)
    {
        directionRing.sensitivity = (float) static_cast<double> (tree.getProperty (Keys::VisualizerSensitivity, 0.725));
    }
    else if (key == Keys::TEMP_BypassVisualizerSensitivity)
    {
        directionRing.bypassWindow = tree.getProperty (Keys::TEMP_BypassVisualizerSensitivity, false);
    }
    else if (key == Keys::SonarWindowTransparency)
    {
        const double t = tree.getProperty (Keys::SonarWindowTransparency, 0.379);
        getModeAmbiroButtonRingLNF()->opacity = (float) t;
        getModeCloseCombatButtonRingLNF()->opacity = (float) t;
        getModeAwakenButtonRingLNF()->opacity = (float) t;
        directionRing.opacity = ringOpacity (t);
        repaint();
    }
    else if (key == Keys::SonarWindowSize)
    {
        // Only stores the side, which takes effect when the preferred bounds are next asked for;
        // an unknown value keeps the earlier side.
        switch (static_cast<int> (tree.getProperty (Keys::SonarWindowSize, 1)))
        {
            case 0: sonarSide = 125; break;
            case 1: sonarSide = 175; break;
            case 2: sonarSide = 225; break;
            default: break;
        }
    }
}

std::optional<std::array<float, 8>> SonarViewCon::readLevels (const juce::var& value)
{
    const auto* block = value.getBinaryData();

    // Eight floats take 32 bytes. A longer block is accepted and its tail ignored.
    if (block == nullptr || block->getSize() < 8 * sizeof (float))
        return std::nullopt;

    std::array<float, 8> levels {};

    for (size_t i = 0; i < levels.size(); ++i)
    {
        uint32_t bits = 0;
        block->copyTo (&bits, (int) (i * sizeof (float)), sizeof (bits));
        // The bytes are swapped as an integer and only then copied into the float, so a
        // half-converted value is never handled as a float.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (&levels[i], &bits, sizeof (float));

        // A NaN or infinity counts as silence, so it cannot spread into the sums and the ring's
        // levels.
        if (! std::isfinite (levels[i]))
            levels[i] = 0.0f;
    }

    return levels;
}

std::array<float, 8> SonarViewCon::arrangeForRing (const std::array<float, 8>& levels, int surroundType)
{
    // Reads come from levels and writes go to this copy, so the exchange needs no temporary. With
    // 6 channels, 0.2 in slot 4 and 0.1 in slot 6 give 0.3 in slot 4, while slot 6 keeps its 0.1.
    // Other layouts pass unchanged.
    auto ring = levels;

    if (surroundType == surround71Layout)
    {
        ring[4] = levels[6];
        ring[5] = levels[7];
        ring[6] = levels[4];
        ring[7] = levels[5];
    }
    else if (surroundType == surround51Layout)
    {
        ring[4] += ring[6];
        ring[5] += ring[7];
    }

    return ring;
}

std::pair<float, float> SonarViewCon::displayRange (float averageDb, float sensitivity)
{
    // For a sensitivity of 0.5, d is about -6, so an average of -30 dB gives a range of about -24
    // to -36. At 0 the logarithm is skipped and d is -100, which opens the range fully, from 1
    // down to -100.
    const float d = sensitivity > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (sensitivity)) : -100.0f;
    return { juce::jmin (1.0f, averageDb - d), juce::jmax (-100.0f, averageDb + d) };
}

float SonarViewCon::ringOpacity (double transparency)
{
    // Both branches meet at 0.6 when the value is 0.2, so the opacity does not jump there; the
    // default 0.379 gives 0.779.
    return transparency >= 0.2 ? (float) (transparency + 0.4) : 0.6f;
}

void SonarViewCon::takeLevels (const juce::var& block)
{
    const auto levels = readLevels (block);

    if (! levels.has_value() || ! directionRing.isVisible())
        return;

    if (! directionRing.isEnabled())
    {
        directionRing.clear();
        return;
    }

    // The layout is read at each step, so a change of SurroundType applies from the next block and
    // needs no reaction of its own.
    stepRing (directionRing, *levels, tree.getProperty (Keys::SurroundType, surround71Layout));
}

void SonarViewCon::stepRing (DirectionRing& ring, const std::array<float, 8>& levels, int surroundType)
{
    ring.levels = arrangeForRing (levels, surroundType);

    const auto [top, bottom] = displayRange (ring.updateHistory(), ring.sensitivity);
    ring.maxDb = top;
    ring.minDb = bottom;

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<DirectionRing> (&ring)]
        {
            if (safe != nullptr)
                safe->repaint();
        });
}

void SonarViewCon::visibilityChanged()
{
    // Old levels are wiped on showing and on hiding, so the ring never reappears with a stale
    // picture.
    directionRing.clear();
    directionRing.setVisible (isVisible());
    setKeepingAbove (isVisible());

    if (isVisible())
    {
        closeWindowButton.setVisible (false);
        minimizeWindowButton.setVisible (false);
        refreshModeAvailability();
    }
    else
    {
        closeWindowButton.setVisible (true);
        minimizeWindowButton.setVisible (true);

        // Leaving the screen always unlocks it.
        tree.setProperty (Keys::TEMP_Parked, false, nullptr);
    }
}

void SonarViewCon::refreshModeAvailability()
{
    const bool convolution = tree.getProperty (Keys::DoConvolution, false);
    const bool closeCombat = tree.getProperty (Keys::TEMP_HRTFhasNFIR, false);
    const bool awaken = tree.getProperty (Keys::TEMP_HRTFhasCFIR, false);

    // The flags are read on the calling thread and captured by value; only this part, which
    // touches components, has to wait for the message thread.
    const auto apply = [this, convolution, closeCombat, awaken]
    {
        modeAmbiroButton.setEnabled (convolution);
        modeCloseCombatButton.setEnabled (convolution && closeCombat);
        modeAwakenButton.setEnabled (convolution && awaken);

        // Without this the last picture would stay until another level block arrived.
        if (! convolution)
            directionRing.clear();

        directionRing.setEnabled (convolution);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        apply();
        return;
    }

    juce::MessageManager::callAsync (
        [safe = self, apply]
        {
            // The captured this is a plain pointer, so apply may run only after this check.
            if (safe != nullptr)
                apply();
        });
}

} // namespace ambiro
