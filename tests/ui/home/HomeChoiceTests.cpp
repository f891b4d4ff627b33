// The home screen's headset, user and output-device choices, and the
// developers' HRTF controls.

#include "core/Commands.h"
#include "tests/ui/home/HomeFixture.h"

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using test::HomeScreen;

// Each record carries a detection name apart from its shown name, since the output-device test
// matches device names against the former: "Tessel Arc" is found in "Tessel Arc Headphones".
HeadsetRecord makeHeadset (const char* name, const char* uid, const char* detection)
{
    HeadsetRecord record;
    record.name.value = name;
    record.uid.value = uid;
    record.detectionName.value = detection;
    record.brand.value = "Tessel";
    return record;
}

/** Three records, the second without a name (so without a selector item). */
void fillHeadsets()
{
    // The database is one shared object that the fixture empties before and after a test, so a
    // test that needs headsets fills it again, here before the screen is built.
    auto& database = getHeadsetDatabase();
    database.brands.resize (1);
    database.brands[0].name.value = "Tessel";
    database.headsets = { makeHeadset ("Arc", "arc-7", "Tessel Arc"), makeHeadset ("", "ghost-2", "Ghost"),
                          makeHeadset ("Vale", "vale-3", "Vale Wireless") };
}

TEST_F (HomeScreen, HeadsetSelectorResolvesNameAndCorrectionFromTheSameRecord)
{
    fillHeadsets();
    auto& home = show();

    // The nameless record has no item; the IDs keep the records' positions.
    ASSERT_EQ (home.currentHeadsetSelector.getNumItems(), 2);
    // An item's ID is the record's position plus one, because JUCE keeps ID 0 for "nothing
    // selected". "Vale" sits at position 2, so it has ID 3 although it is only the second item.
    // Numbering the items in a row would give 2 and pick the nameless record.
    EXPECT_EQ (home.currentHeadsetSelector.getItemId (1), 3);

    // The synchronous notification runs the selector's handler before this call returns, so the
    // results can be read without pumping messages.
    home.currentHeadsetSelector.setSelectedId (3, juce::sendNotificationSync);
    // One choice lands in three places that must agree: the uid in the tree, the same uid in the
    // user's record, and the record's name on the label.
    EXPECT_EQ (tree[K::CurrentHeadset].toString(), "vale-3");
    EXPECT_EQ (user()->getProperty (K::headphone_eq).toString(), "vale-3");
    EXPECT_EQ (home.currentHeadsetLabel.getText(), "Vale");
}

TEST_F (HomeScreen, ChosenHeadsetShowsItsRecordOrTheDefault)
{
    fillHeadsets();

    struct Case
    {
        const char* key;
        const char* name;
        bool alert;
    };

    // "0" and the empty string both mean that no headset is chosen and raise the alert. A uid
    // missing from the database is different: the name stays empty, but there is no alert.
    const Case cases[] = {
        { "0", "Select Your Headset...", true }, // the default: no headset
        { "", "Select Your Headset...", true },
        { "zzz-unknown", "", false },
        { "arc-7", "Arc", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        tree.setProperty (K::CurrentHeadset, c.key, nullptr);
        // A new screen is built after the key is set, so its opening state has to come from the
        // stored key and not from a choice made on it.
        auto& home = show();

        EXPECT_EQ (home.currentHeadsetLabel.getText(), c.name);
        EXPECT_EQ (home.headsetAlertIcon.isVisible(), c.alert);
        EXPECT_TRUE (home.currentHeadsetImage.getNormalImage().isValid()) << "a picture in every case";
        // The key is copied to the user's record as it stands, even when no record in the database
        // has that uid.
        EXPECT_EQ (user()->getProperty (K::headphone_eq).toString(), c.key);
    }
}

TEST_F (HomeScreen, HeadsetChooserOpensOnTheAlertAndAppliesTheChoice)
{
    fillHeadsets();
    tree.setProperty (K::DoConvolution, true, nullptr);
    tree.setProperty (K::CurrentHeadset, "0", nullptr);
    auto& home = show();
    ASSERT_NE (home.headsetMenu, nullptr);
    EXPECT_FALSE (home.headsetMenu->isVisible());
    EXPECT_EQ (home.headsetMenu->getBounds(), home.getLocalBounds());

    // triggerClick() only posts a message, so the click takes effect during the pump that follows.
    // Reading the menu's visibility straight after it would still find the old state.
    home.headsetAlertIcon.triggerClick();
    test::pumpMessages (30);
    EXPECT_TRUE (home.headsetMenu->isVisible());

    // The chooser reports the headset; the screen applies it by its uid.
    home.headsetMenu->selectHeadset ("vale-3");
    // No pump is needed here: the choice is a direct call, and the tree, the record, the label and
    // the alert have to follow before it returns.
    EXPECT_EQ (tree[K::CurrentHeadset].toString(), "vale-3");
    EXPECT_EQ (user()->getProperty (K::headphone_eq).toString(), "vale-3");
    EXPECT_EQ (home.currentHeadsetLabel.getText(), "Vale");
    EXPECT_FALSE (home.headsetAlertIcon.isVisible());

    home.headsetMenu->closeHeadphoneWindowButton.triggerClick();
    test::pumpMessages (30);
    EXPECT_FALSE (home.headsetMenu->isVisible());
}

// The order of the device list decides, not the order of the database. In the second case "Vale
// Wireless" is listed before "Tessel Arc Headphones", so vale-3 wins although arc-7 is the first
// record.
TEST_F (HomeScreen, OutputDeviceDetectionPicksTheFirstHeadsetAndWritesItsUid)
{
    fillHeadsets();

    struct Case
    {
        juce::StringArray devices;
        const char* output;
        const char* headset;
    };

    const Case cases[] = {
        { { "Speakers", "Tessel Arc Headphones", "Vale Wireless" }, "Tessel Arc Headphones", "arc-7" },
        { { "Speakers", "Vale Wireless", "Tessel Arc Headphones" }, "Vale Wireless", "vale-3" },
        { { "Speakers", "Tessel Arc Voice" }, "Speakers", "0" }, // a headset's voice device never matches
        { { "Speakers", "HDMI" }, "Speakers", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.devices.joinIntoString (", "));
        // The old list is removed so that setting the new one further down is a change; a
        // ValueTree doesn't notify its listeners when a property is set to an equal value. Output
        // and headset go back to their defaults, or a match from the case before would carry over.
        tree.removeProperty (K::OutputDevices, nullptr);
        tree.setProperty (K::CurrentOutput, "Speakers", nullptr);
        tree.setProperty (K::CurrentHeadset, "0", nullptr);
        auto& home = show();

        juce::Array<juce::var> list;
        for (const auto& d : c.devices)
            list.add (d);

        // The list arrives after the screen is shown, as when a device is plugged in, so the match
        // is made by the change handler.
        tree.setProperty (K::OutputDevices, list, nullptr);
        test::pumpMessages (30);

        EXPECT_EQ (tree[K::CurrentOutput].toString(), c.output);
        EXPECT_EQ (tree[K::CurrentHeadset].toString(), c.headset);
        // Every device gets an item, matched or not, including the voice device that detection
        // passes over.
        EXPECT_EQ (home.currentOutputSelector.getNumItems(), c.devices.size());
        EXPECT_EQ (home.currentOutputSelector.getText(), c.output);
    }
}

TEST_F (HomeScreen, ChoosingAnOutputRemembersThePreviousOne)
{
    tree.setProperty (K::CurrentOutput, "Speakers", nullptr);
    tree.setProperty (K::OutputDevices, juce::Array<juce::var> { "Speakers", "Headphones One" }, nullptr);
    auto& home = show();

    // ID 2 is the second device in the list. The output in use before the choice has to be saved
    // before CurrentOutput is overwritten, or "Speakers" would be lost.
    home.currentOutputSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (tree[K::TEMP_OutputBeforeChange].toString(), "Speakers");
    EXPECT_EQ (tree[K::CurrentOutput].toString(), "Headphones One");
}

TEST_F (HomeScreen, UserSelectorListsNamedUsersAndSwitchesToTheChosenOne)
{
    tree.setProperty (K::UserArray,
                      juce::Array<juce::var> { makeUser ("player.one@example.com"), makeUser (""),
                                               makeUser ("player.three@example.com") },
                      nullptr);
    tree.setProperty (K::CurrentUser, 0, nullptr);
    auto& home = show();
    test::pumpMessages (30);
    // Commands sent while the screen opened are dropped, so that the later check sees only what
    // the switch of user caused.
    commands.clear();

    ASSERT_EQ (home.currentUserSelector.getNumItems(), 2);
    // Users follow the same rule as headsets: the ID is the position plus one. The user with an
    // empty id has no item, so the third user has ID 3, and choosing it stores index 2 in
    // CurrentUser.
    EXPECT_EQ (home.currentUserSelector.getItemId (1), 3);
    EXPECT_EQ (home.currentUserLabel.getText(), "player.one@example.com");

    home.currentUserSelector.setSelectedId (3, juce::sendNotificationSync);
    test::pumpMessages (30);
    EXPECT_EQ ((int) tree[K::CurrentUser], 2);
    EXPECT_TRUE (commands.contains (CommandIds::ApplyCurrentUserSettings));
    EXPECT_EQ (home.currentUserLabel.getText(), "player.three@example.com");

    // The current user without an id: no item, but the label shows it (empty).
    tree.setProperty (K::CurrentUser, 1, nullptr);
    // Read without a pump: the label has to follow the key within the setProperty() call.
    EXPECT_TRUE (home.currentUserLabel.getText().isEmpty());
}

TEST_F (HomeScreen, OverrideHrtfAndBackToTheUsersOwn)
{
    // The var created below shares ownership of this object through its reference count, so
    // nothing here deletes it.
    auto* entry = new juce::DynamicObject();
    entry->setProperty (K::hrtf_id, "hrtf_one.sofa");
    user()->setProperty (K::hrtfs, juce::Array<juce::var> { juce::var (entry) });
    user()->setProperty (K::curr_hrtf, 0);
    auto& home = show();

    // A path that does not exist is ignored.
    home.hrtfFileChooser.setCurrentFile (juce::File ("/nonexistent/none.sofa"), false, juce::dontSendNotification);
    // The file was set without a notification, so this click is what asks for the load.
    home.loadOverrideHRTFbutton.triggerClick();
    test::pumpMessages (20);
    EXPECT_TRUE (hrtfLoads.isEmpty());
    EXPECT_FALSE (tree.hasProperty (K::TEMP_HRTFOverride));

    // Any existing file goes to the HRTF manager, which judges it.
    const auto file = juce::File::createTempFile (".sofa");
    ASSERT_TRUE (file.replaceWithText ("not really a SOFA file"));
    home.hrtfFileChooser.setCurrentFile (file, false, juce::dontSendNotification);
    home.loadOverrideHRTFbutton.triggerClick();
    test::pumpMessages (20);
    EXPECT_EQ (tree[K::TEMP_HRTFOverride].toString(), file.getFullPathName());
    EXPECT_EQ (hrtfLoads, juce::StringArray { file.getFullPathName() });
    // The button of the source not in use fades to half. JUCE stores a component's alpha in 256
    // steps, so 0.5 reads back about 0.002 off and an exact comparison would fail.
    EXPECT_NEAR (home.loadUserHRTFbutton.getAlpha(), 0.5f, 0.005f);

    home.loadUserHRTFbutton.triggerClick();
    test::pumpMessages (20);
    EXPECT_TRUE (tree[K::TEMP_HRTFOverride].toString().isEmpty());
    // This is the second load on record, after the override. The id comes from the entry of the
    // user's list that curr_hrtf points to, here index 0.
    EXPECT_EQ (hrtfLoads[1], "hrtf_one.sofa");
    EXPECT_TRUE (commands.contains (CommandIds::ApplyCurrentUserSettings));
    EXPECT_NEAR (home.loadOverrideHRTFbutton.getAlpha(), 0.5f, 0.005f);

    // An index outside the list loads nothing and asks for nothing.
    user()->setProperty (K::curr_hrtf, 4);
    commands.clear();
    home.loadUserHrtf();
    // The list has one entry, so index 4 finds nothing. The count stays at the two loads made
    // above, since hrtfLoads is not cleared in between.
    EXPECT_EQ (hrtfLoads.size(), 2);
    EXPECT_TRUE (commands.isEmpty());
    file.deleteFile();
}

} // namespace
} // namespace ambiro
