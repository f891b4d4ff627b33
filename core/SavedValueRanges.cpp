/*
 * Checks loaded state values against a table that gives the permitted range for each listed key,
 * and removes those that do not fit. A range comes from one of the named constructors, which sets
 * the limits its kind needs, and accepts later reads those limits according to the kind. The table
 * is built once and serves both the single-key check and the clean-up of a whole tree. Keys that
 * are not in the table are left alone.
 */
#include "core/SavedValueRanges.h"

#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/SurroundLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ambiro
{
namespace
{
// X11 keeps window positions in 16 bits.
constexpr juce::int64 minScreenCoordinate = -32768;
constexpr juce::int64 maxScreenCoordinate = 32767;

// Account counts come from the web service; "left" may be negative (allowed - requested).
constexpr juce::int64 maxAccountCount = 1000000;

// A name or id kept for the user (camera, headset, notification, e-mail address).
constexpr int maxNameLength = 256;

// Hot keys are key-press descriptions such as "ctrl + shift + F5".
constexpr int maxHotKeyLength = 64;

// Single-precision rounding of slider values may move them this much past an end.
constexpr double numberTolerance = 1.0e-6;

// An equaliser control's gain: +-24 dB as a linear factor.
constexpr double maxEqualiserGain = 15.848932;

// Listening levels follow the level table of an HRTF file, which holds at most 64 lengths.
constexpr juce::int64 maxListeningLevels = 64;

// Strings and booleans give nothing, although juce::var would convert them, so a saved text "5"
// does not pass for the number 5.
std::optional<double> asNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<double> (value);

    return std::nullopt;
}

// Both ends are inclusive. The finite test turns away NaN and the infinities before any
// comparison.
bool isWithin (double value, double minimum, double maximum, double tolerance)
{
    return std::isfinite (value) && value >= minimum - tolerance && value <= maximum + tolerance;
}
} // namespace

//==============================================================================
SavedValueRange SavedValueRange::flag()
{
    return SavedValueRange (Kind::flag);
}

// The ends are kept as doubles, which hold whole numbers exactly up to 2^53, far beyond the
// integer ends used in the table.
SavedValueRange SavedValueRange::integer (juce::int64 lowest, juce::int64 highest)
{
    return SavedValueRange (Kind::integer, (double) lowest, (double) highest);
}

SavedValueRange SavedValueRange::number (double lowest, double highest)
{
    return SavedValueRange (Kind::number, lowest, highest);
}

SavedValueRange SavedValueRange::oneOf (std::initializer_list<double> allowed)
{
    SavedValueRange range (Kind::oneOf);
    range.values = allowed;
    return range;
}

SavedValueRange SavedValueRange::text (int longest, bool mayBeEmpty)
{
    SavedValueRange range (Kind::text);
    range.maxLength = longest;
    range.allowEmpty = mayBeEmpty;
    return range;
}

SavedValueRange SavedValueRange::serviceAddress()
{
    return SavedValueRange (Kind::serviceAddress);
}

// A value has to have a fitting type as well as a fitting size; nothing is converted or clamped to
// make it pass.
bool SavedValueRange::accepts (const juce::var& value) const
{
    switch (kind)
    {
        case Kind::flag:
        {
            if (value.isBool())
                return true;

            const auto number = asNumber (value);
            // An integer 0 or 1 also counts as a flag. A double is refused even when it is exactly
            // 1.0, and so is any other integer, such as 2.
            return number && ! value.isDouble() && (*number == 0.0 || *number == 1.0);
        }

        case Kind::integer:
        {
            const auto number = asNumber (value);
            // A double is fine as long as it is whole: 3.0 passes and 3.5 fails the truncation
            // test. No tolerance is given at the ends.
            return number && isWithin (*number, minimum, maximum, 0.0) && std::trunc (*number) == *number;
        }

        case Kind::number:
        {
            const auto number = asNumber (value);
            // For example, 0.6 kept in single precision reads back as about 0.60000002, which
            // would fail an upper end of 0.6 without the tolerance.
            return number && isWithin (*number, minimum, maximum, numberTolerance);
        }

        case Kind::oneOf:
        {
            const auto number = asNumber (value);
            // Each allowed value is treated as a range whose two ends are equal, so with 1.5 in
            // the list 1.5000005 passes and 1.6 does not.
            return number
                   && std::any_of (values.begin(), values.end(),
                                   [&] (double allowed)
                                   { return isWithin (*number, allowed, allowed, numberTolerance); });
        }

        case Kind::text:
        {
            if (! value.isString())
                return false;

            const auto length = value.toString().length();
            // The length counts characters, not bytes, and the limit itself is allowed: a hot key
            // of 64 characters passes, one of 65 fails, and an empty one fails because its range
            // forbids empty texts.
            return length <= maxLength && (allowEmpty || length > 0);
        }

        case Kind::serviceAddress:
            return value.isString() && isUsableServiceAddress (value.toString());
    }

    // Reached only if kind holds none of the listed values; such a range refuses everything.
    return false;
}

//==============================================================================
const std::vector<SavedKeyRange>& getSavedKeyRanges()
{
    using namespace StateKeys;
    using R = SavedValueRange;

    // Ranges shared by several keys are made once, on the first call, and have to be declared
    // before the table that uses them.
    static const auto flag = R::flag();
    static const auto position = R::integer (minScreenCoordinate, maxScreenCoordinate);
    static const auto accountCount = R::integer (-maxAccountCount, maxAccountCount);
    static const auto listeningMode = R::integer (0, 2);
    static const auto name = R::text (maxNameLength);
    static const auto hotKey = R::text (maxHotKeyLength, false);
    // The lower end is the reciprocal of the upper one, about 0.063, so the range covers the same
    // number of decibels of cut as of boost.
    static const auto equaliserGain = R::number (1.0 / maxEqualiserGain, maxEqualiserGain);

    // In the order in which start-up reads them.
    static const std::vector<SavedKeyRange> table {
        { DoConvolution, flag },
        { DoHeadTracking, flag },
        { TEMP_HTImageStreamValid, flag },
        { EnableSonar, flag },
        { BufferSize, R::integer (16, 32768) }, // frames of an audio device buffer
        { NoNetwork, flag },
        { CurrentUser, R::integer (-1, maxAccountCount) }, // -1 stands for the first user
        { CurrentUserHRTFsAllowed, accountCount },
        { CurrentUserHRTFsRequested, accountCount },
        { CurrentUserHRTFsLeft, accountCount },
        { CurrentUserPullsAllowed, accountCount },
        { CurrentUserPullsRequested, accountCount },
        { CurrentUserPullsLeft, accountCount },
        { TEMP_DontSaveOnExit, flag },
        { TEMP_HRTFhasNFIR, flag },
        { TEMP_HRTFhasCFIR, flag },
        { WarnNoAudio, flag },
        { TEMP_internalRibbonLocked, flag },
        { SliderGainInverse, R::number (0.0, 1000.0) }, // 1 / the volume, 0 when muted
        { GameMode, listeningMode },
        { GameModeSonar, listeningMode },
        { LaunchOnStart, flag },
        { CloseOnX, flag },
        { GlobalHotkeys, flag },
        { UITheme, R::integer (0, 1) },
        { SurroundType, R::oneOf ({ stereoLayout, surround51Layout, surround71Layout }) },
        { DetectAudioConfig, flag },
        { WarnDisableDetection, flag },
        { PreGainBoost, R::integer (0, 5) },
        { TEMP_MaxDistance, R::integer (1, maxListeningLevels) },
        { AmbiroLevel, R::integer (0, maxListeningLevels - 1) },
        { EdgePanelShow, flag },
        { EdgePanelLocation, R::integer (0, 3) }, // top, right, bottom, left
        { PanelDisplayEdgeIsCommon, flag },
        { EdgePanelColor, R::integer (0, 9) },
        { SonarWindowSize, R::integer (0, 2) },
        { VisualizerSensitivity, R::number (0.634, 0.944) },
        { SonarWindowTransparency, R::number (0.15, 0.6) },
        { UseDefaultSonarLocation, flag },
        { MainWindowX, position },
        { MainWindowY, position },
        { ShowHomeViewTutorial, flag },
        { HTCameraName, name },
        { HTCameraIndex, R::integer (-1, 1023) },
        { FlipHTCameraPreview, flag },
        { TEMP_UseHeadphoneEQ, flag },
        { TEMP_NumBadImageAttempts, R::integer (0, maxAccountCount) },
        { NotificationID, name },
        { NotificationServed, flag },
        { ScalingFactor, R::number (0.5, 2.0) },
        { EnableScalingFactor, flag },
        { AspectRatioFactor, R::oneOf ({ -1.0, 1.0, 1.5, 2.0, 2.5 }) }, // -1: detect it
        { UsingGenericHRTF, flag },
        { SelectedTutorialIdx, R::integer (0, 9999) },
        { SonarHotKey, hotKey },
        { GameModeHotKey, hotKey },
        { TEMP_HasHTDependencies, flag },
        { HeadTrackingTutorialSeen, flag },
        { SonarWindowX, position },
        { SonarWindowY, position },
        { EdgePanelTopX, position },
        { EdgePanelTopY, position },
        { EdgePanelBottomX, position },
        { EdgePanelBottomY, position },
        { EdgePanelLeftX, position },
        { EdgePanelLeftY, position },
        { EdgePanelRightX, position },
        { EdgePanelRightY, position },
        { CurrentHeadset, name },
        { FirstRegistrationComplete, flag },
        { PreregUserEmail, name },
        { LastActiveViewState, R::text (64) },
        { StartingFromWelcome, flag },
        { UILanguage, R::oneOf ({ 1, 2, 99999999 }) }, // English, Japanese, untranslated keys
        { EQLow, equaliserGain },
        { EQMid, equaliserGain },
        { EQHigh, equaliserGain },
        { HelpPageURL, R::serviceAddress() },
        { ReachabilityTestPageURL, R::serviceAddress() },
        { WebServiceURL, R::serviceAddress() },
        { WebServiceClientKey, R::text (128, false) },
        { AllowInsecureLoopback, flag },
        { InstallerPublicKey, R::text (64) },
    };

    return table;
}

// Null means that the table has no row for the key, not that its value is bad. A returned pointer
// stays valid, since the table is never changed once built.
const SavedValueRange* findSavedValueRange (const juce::Identifier& key)
{
    // Identifiers compare by the address of their pooled text, so walking the whole table costs
    // little.
    for (const auto& entry : getSavedKeyRanges())
        if (entry.key == key)
            return &entry.range;

    return nullptr;
}

bool isWithinSavedRange (const juce::Identifier& key, const juce::var& value)
{
    const auto* range = findSavedValueRange (key);
    // A key without a row accepts any value, so a new state key is not checked until it is added
    // to the table.
    return range == nullptr || range->accepts (value);
}

// Makes a short description for the list of removed values. It has to cope with every kind of
// value, because a refused one may be of any type.
juce::String describeSavedValue (const juce::var& value)
{
    constexpr int longestShown = 40;

    if (value.isString())
    {
        const auto text = value.toString();

        // A long text is described by its length only, so one oversized value cannot swamp the
        // message: 40 characters are still shown in quotes, 41 become "a text of 41 characters".
        if (text.length() > longestShown)
            return "a text of " + juce::String (text.length()) + " characters";

        return text.quoted();
    }

    if (value.isBool())
        return static_cast<bool> (value) ? "true" : "false";

    if (value.isInt() || value.isInt64())
        return juce::String ((juce::int64) value);

    if (value.isDouble())
        return juce::String ((double) value);

    if (value.isArray())
        return "a list";

    if (value.isVoid() || value.isUndefined())
        return "no value";

    return "a value of another kind";
}

// Changes the given tree in place and returns one line for each value taken out, so an empty list
// means that nothing was refused. Only the tree's own properties are looked at, not those of its
// children.
juce::StringArray removeValuesOutOfRange (juce::ValueTree& loaded)
{
    juce::StringArray removed;

    // Walks the table rather than the tree, so removing a property does not disturb the loop.
    for (const auto& entry : getSavedKeyRanges())
    {
        // An absent key has to be skipped: it would read as a void value, which every kind of
        // range refuses, and would be reported as removed.
        if (! loaded.hasProperty (entry.key))
            continue;

        const auto value = loaded.getProperty (entry.key);

        if (entry.range.accepts (value))
            continue;

        removed.add (entry.key.toString() + " = " + describeSavedValue (value));
        // With the property gone, a later read that supplies a default gets that default. For
        // example, a BufferSize of 8 is below 16, so it is dropped instead of being raised to 16.
        // No undo manager is passed, so the removal cannot be undone.
        loaded.removeProperty (entry.key, nullptr);
    }

    return removed;
}

} // namespace ambiro
