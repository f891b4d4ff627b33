/*
 * Checks how the start-up state is built and how the first view is then picked from it. A test
 * hands a loaded tree and a work area to applyStartValues, mostly through startFrom, and reads the
 * defaults, saved values and window positions it left in the state. Tests about the first view go
 * on to pass that same state to resolveStartView, so the order is fill first, resolve second.
 * fakeSelectHrtf takes part in the second step by reading and writing the state it is given, which
 * works because copies of a juce::ValueTree share their data.
 */
#include "core/StartValues.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
// The pixel positions expected in DisplayPositionsFromTheWorkArea are worked out from this size,
// so a change here means new numbers there.
const juce::Rectangle<int> fullHdWorkArea { 0, 0, 1920, 1040 };

// Begins with a bare root tree, so whatever the result holds was put there by applyStartValues.
// Passing {} for loaded gives an invalid tree, which is how a start without a file is played.
juce::ValueTree startFrom (const juce::ValueTree& loaded, juce::Rectangle<int> area = fullHdWorkArea)
{
    juce::ValueTree state { StateKeys::root };
    applyStartValues (state, loaded, area);
    return state;
}

// Builds a user with exactly one HRTF entry, so the stored curr_hrtf of 0 is the only index that
// fits. The juce::var wrapped around each new DynamicObject takes a counted reference and frees it
// later, so nothing is deleted by hand. An empty hrtfId makes a user whose HRTF fakeSelectHrtf
// refuses.
juce::var makeUser (const juce::String& id, const juce::String& hrtfId)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty (StateKeys::hrtf_id, hrtfId);
    entry->setProperty (StateKeys::img_id, "img-" + hrtfId);

    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, id);
    record->setProperty (StateKeys::curr_hrtf, 0);
    record->setProperty (StateKeys::hrtfs, juce::Array<juce::var> { juce::var (entry) });
    return juce::var (record);
}

// Stands in for the HRTF manager: an entry with an id loads, one without does not.
bool fakeSelectHrtf (juce::ValueTree state, int index)
{
    const auto users = state[StateKeys::UserArray];
    // The index is not checked here, so resolveStartView must have put CurrentUser inside the list
    // before it calls the selector. A saved 7 with two users has to be 0 by now.
    const auto user = users[(int) state[StateKeys::CurrentUser]];
    const auto id = user.getProperty (StateKeys::hrtfs, {})[index].getProperty (StateKeys::hrtf_id, {}).toString();

    if (id.isEmpty())
        return false;

    // The state came by value but refers to the same tree, so the caller sees this property.
    state.setProperty (StateKeys::CurrentHRTF, id, nullptr);
    return true;
}
} // namespace

TEST (StartValues, FirstStartWithoutAFile)
{
    auto state = startFrom ({});

    EXPECT_TRUE ((bool) state[StateKeys::DoConvolution]);
    EXPECT_EQ ((int) state[StateKeys::BufferSize], 2048);
    EXPECT_EQ ((int) state[StateKeys::PreGainBoost], 2);
    EXPECT_EQ (state[StateKeys::SonarHotKey].toString(), "alt + 3");
    EXPECT_EQ (state[StateKeys::CurrentHeadset].toString(), "0");
    EXPECT_DOUBLE_EQ ((double) state[StateKeys::AspectRatioFactor], -1.0);
    // Without a file the tutorial counts as seen and stays hidden.
    // OlderFileWithUsersShowsTheTutorialOnce covers the opposite case.
    EXPECT_FALSE ((bool) state[StateKeys::ShowHeadTrackingTutorial]);
    EXPECT_TRUE ((bool) state[StateKeys::HeadTrackingTutorialSeen]);
    EXPECT_FALSE ((bool) state[StateKeys::FirstRegistrationComplete]);
    EXPECT_EQ (state[StateKeys::LastActiveViewState].toString(), "FTUI_WELCOME");
    EXPECT_EQ ((int) state[StateKeys::UILanguage], 1);
    EXPECT_EQ ((int) state[StateKeys::EQMid], 1);
    EXPECT_TRUE ((bool) state[StateKeys::Visible]);
    // saveStateFile refuses to write until this key is true, so applyStartValues must leave it
    // unset; otherwise a half-started program could overwrite the saved file.
    EXPECT_FALSE (state.hasProperty (StateKeys::TEMP_TreeIsGrown));

    EXPECT_EQ (resolveStartView (state, {}, fakeSelectHrtf), StartViewOutcome::setupScreen);
    EXPECT_EQ ((int) state[StateKeys::ViewState], 9);
    EXPECT_EQ ((int) state[StateKeys::PrevViewState], 0);
}

TEST (StartValues, DisplayPositionsFromTheWorkArea)
{
    const auto state = startFrom ({});

    // The right panel's X and the bottom panel's Y are the far edges of the area, 1920 and 1040,
    // while the left and top panels sit at 0.
    const std::pair<const juce::Identifier*, int> expected[] = {
        { &StateKeys::SonarWindowX, 863 },     { &StateKeys::SonarWindowY, 20 },
        { &StateKeys::EdgePanelTopX, 835 },    { &StateKeys::EdgePanelTopY, 0 },
        { &StateKeys::EdgePanelBottomX, 835 }, { &StateKeys::EdgePanelBottomY, 1040 },
        { &StateKeys::EdgePanelLeftX, 0 },     { &StateKeys::EdgePanelLeftY, 148 },
        { &StateKeys::EdgePanelRightX, 1920 }, { &StateKeys::EdgePanelRightY, 148 },
    };

    for (const auto& [key, value] : expected)
        EXPECT_EQ ((int) state[*key], value) << key->toString();
}

TEST (StartValues, SavedValuesWinAndKeepTheirType)
{
    juce::ValueTree loaded { StateKeys::root };
    loaded.setProperty (StateKeys::SonarWindowX, 5, nullptr);
    loaded.setProperty (StateKeys::EdgePanelTopY, 77, nullptr);
    loaded.setProperty (StateKeys::GameMode, 2.0, nullptr); // a double survives as a double
    loaded.setProperty (StateKeys::Visible, false, nullptr);
    loaded.setProperty (StateKeys::UILanguage, 2, nullptr);

    // The area starts at y = 50, so the unsaved SonarWindowY becomes 50 + 20 = 70, against 20 for
    // an area starting at 0. The saved X of 5 stays although it lies left of this area, which
    // begins at x = 100.
    const auto state = startFrom (loaded, { 100, 50, 800, 600 });
    EXPECT_EQ ((int) state[StateKeys::SonarWindowX], 5);
    EXPECT_EQ ((int) state[StateKeys::EdgePanelTopY], 77);
    EXPECT_EQ ((int) state[StateKeys::SonarWindowY], 70); // computed from the new area
    EXPECT_TRUE (state[StateKeys::GameMode].isDouble());
    EXPECT_TRUE ((bool) state[StateKeys::Visible]); // a hidden window comes back
    EXPECT_EQ ((int) state[StateKeys::UILanguage], 2);
}

TEST (StartValues, ValueWrittenEarlierInStartUpStays)
{
    juce::ValueTree state { StateKeys::root };
    // Both keys are set before the call, yet they are treated differently: the first is kept, the
    // second is reset because the loaded tree is empty.
    state.setProperty (StateKeys::TEMP_HasHTDependencies, false, nullptr);
    state.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);
    applyStartValues (state, {}, fullHdWorkArea);

    EXPECT_FALSE ((bool) state[StateKeys::TEMP_HasHTDependencies]);
    // Registration counts only when the file says so.
    EXPECT_FALSE ((bool) state[StateKeys::FirstRegistrationComplete]);
}

TEST (StartValues, OlderFileWithUsersShowsTheTutorialOnce)
{
    juce::ValueTree loaded { StateKeys::root };
    loaded.setProperty (StateKeys::UserArray, juce::Array<juce::var> { makeUser ("a", "h1") }, nullptr);

    const auto first = startFrom (loaded);
    EXPECT_TRUE ((bool) first[StateKeys::ShowHeadTrackingTutorial]);

    // Carries the flag from the first start into the second, as a save and reload would. The user
    // list is still there, so the flag alone turns the tutorial off.
    loaded.setProperty (StateKeys::HeadTrackingTutorialSeen, first[StateKeys::HeadTrackingTutorialSeen], nullptr);
    EXPECT_FALSE ((bool) startFrom (loaded)[StateKeys::ShowHeadTrackingTutorial]);
}

TEST (StartValues, SetupScreenByTheLastStepReached)
{
    struct Case
    {
        const char* lastActive;
        int view;
        bool startingFromWelcome;
    };

    // The names are matched with their case, so "ftui_pin" falls back to the welcome view 9 just
    // like an unknown name. FTUI_FINISH resumes at 11, the same view as FTUI_QR, and HOME goes to
    // view 1 even though no registration is saved.
    const Case cases[] = {
        { "FTUI_WELCOME", 9, true }, { "FTUI_PIN", 10, false }, { "FTUI_QR", 11, false }, { "FTUI_FINISH", 11, false },
        { "HOME", 1, false },        { "ftui_pin", 9, true },   { "SOMETHING", 9, true },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree loaded { StateKeys::root };
        loaded.setProperty (StateKeys::LastActiveViewState, c.lastActive, nullptr);
        auto state = startFrom (loaded);

        EXPECT_EQ (resolveStartView (state, loaded, fakeSelectHrtf), StartViewOutcome::setupScreen);
        EXPECT_EQ ((int) state[StateKeys::ViewState], c.view) << c.lastActive;
        EXPECT_EQ ((bool) state[StateKeys::StartingFromWelcome], c.startingFromWelcome) << c.lastActive;
    }
}

TEST (StartValues, RegisteredUserIsRestored)
{
    struct Case
    {
        int savedCurrentUser;
        int expectedUser;
        const char* secondHrtf; // empty: the second user's HRTF cannot be selected
        StartViewOutcome outcome;
    };

    // In the last row the second user gets an empty id, so fakeSelectHrtf returns false. Only the
    // outcome changes: user 1 stays current and the view is still 1.
    const Case cases[] = {
        { 1, 1, "h2", StartViewOutcome::registeredUser },
        { -1, 0, "h2", StartViewOutcome::registeredUser }, // -1 means the first user
        { 7, 0, "h2", StartViewOutcome::registeredUser },  // outside the list: the first user
        { 1, 1, "", StartViewOutcome::hrtfNotSelected },   // no exit: home with an alert
    };

    for (const auto& c : cases)
    {
        juce::ValueTree loaded { StateKeys::root };
        loaded.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);
        loaded.setProperty (StateKeys::CurrentUser, c.savedCurrentUser, nullptr);
        loaded.setProperty (StateKeys::UserArray,
                            juce::Array<juce::var> { makeUser ("a", "h1"), makeUser ("b", c.secondHrtf) }, nullptr);
        auto state = startFrom (loaded);

        EXPECT_EQ (resolveStartView (state, loaded, fakeSelectHrtf), c.outcome) << c.savedCurrentUser;
        EXPECT_EQ ((int) state[StateKeys::CurrentUser], c.expectedUser) << c.savedCurrentUser;
        EXPECT_EQ ((int) state[StateKeys::ViewState], 1) << c.savedCurrentUser;
        EXPECT_EQ (state[StateKeys::LastActiveViewState].toString(), "HOME");
        EXPECT_EQ (state[StateKeys::UserArray].size(), 2);
    }
}

TEST (StartValues, RegistrationWithoutUsersStartsTheWelcomeScreen)
{
    // The void entry means the file has no user list at all, the other a list with no one in it.
    // Both must end the same way, and the state must not gain an empty list.
    const juce::var lists[] = { juce::var(), juce::var (juce::Array<juce::var>()) };

    for (const auto& users : lists)
    {
        juce::ValueTree loaded { StateKeys::root };
        loaded.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);

        if (users.isArray())
            loaded.setProperty (StateKeys::UserArray, users, nullptr);

        auto state = startFrom (loaded);
        EXPECT_EQ (resolveStartView (state, loaded, fakeSelectHrtf), StartViewOutcome::registeredWithoutUser);
        EXPECT_EQ ((int) state[StateKeys::ViewState], 9);
        EXPECT_FALSE (state.hasProperty (StateKeys::UserArray));
    }
}

} // namespace ambiro
