/*
 * Keeps the headset stored in the tree, the current user's choice and the picture and name on
 * screen in step. Records are identified by uid and profiles by a 1-based position, where 0 or
 * less means none. HomeHeadsets::current() looks at the database on each call, so a replaced
 * database can change which model answers. Selecting writes the tree first and draws afterwards;
 * following an output device changes the headset only when the device is recognised.
 */
#include "ui/home/HomeHeadsetModels.h"

#include "core/CurrentHeadset.h"
#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "ui/home/HomeViewCon.h"

#include <BinaryData.h>

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

namespace
{
/** The picture of a record or profile, decoded and scaled; invalid when it has none. */
juce::Image loadScaledPicture (const void* data, size_t size, double scale)
{
    if (size == 0)
        return {};

    const auto image = juce::ImageFileFormat::loadFrom (data, size);

    // Bytes that don't decode give the same invalid image as no bytes, so callers handle one case.
    if (! image.isValid())
        return {};

    // One factor for both sides keeps the proportions: 600 by 400 at 0.35 becomes 210 by 140.
    return image.rescaled (juce::roundToInt (image.getWidth() * scale), juce::roundToInt (image.getHeight() * scale),
                           juce::Graphics::highResamplingQuality);
}

/** The selector's picture and name, or the "nothing selected" text. */
void showSelection (HomeViewCon& home, const juce::Image& picture, juce::String name)
{
    // Covers a missing selection as well as a selected item whose name is empty.
    if (name.isEmpty())
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    home.currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colours::transparentBlack, picture,
                                        1.0f, juce::Colours::transparentBlack, picture, 1.0f,
                                        juce::Colours::transparentBlack);
    home.currentHeadsetLabel.setText (name, juce::dontSendNotification);
}
} // namespace

//==============================================================================
HeadsetRecordModel::HeadsetRecordModel (HomeViewCon& homeToUse) : home (homeToUse) { }

juce::Image HeadsetRecordModel::getDefaultImage()
{
    // Drawn once from the skin's picture at the size of a headset photo.
    static const juce::Image picture = []
    {
        // Starts fully transparent, so a drawable that can't be created leaves a blank picture of
        // the usual size.
        juce::Image image (juce::Image::ARGB, 600, 600, true);
        if (auto drawable = juce::Drawable::createFromImageData (BinaryData::home_default_headset_svg,
                                                                 BinaryData::home_default_headset_svgSize))
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        return image;
    }();

    return picture;
}

void HeadsetRecordModel::applySelection()
{
    // The selected item and its record: both by the item ID, which is the
    // record's 1-based position, so name, picture and correction agree.
    const auto& database = getHeadsetDatabase();
    const auto n = home.currentHeadsetSelector.getSelectedId();
    const auto index = (size_t) (n - 1);
    // ID 3 reads headsets[2]. ID 0 would wrap to a huge index, which the test for n > 0 rules out
    // before the index is used.
    const auto* record = n > 0 && index < database.headsets.size() ? &database.headsets[index] : nullptr;
    const auto uid = record != nullptr ? juce::String (record->uid.value) : juce::String();

    // Written before the check for a missing record, so choosing nothing stores an empty uid in
    // both places instead of keeping the old headset.
    writeCurrentHeadset (home.tree, HeadsetInUse::record (uid));
    setCurrentUserHeadphoneEq (home.tree, uid);

    if (record == nullptr)
    {
        showSelection (home, {}, {});
        return;
    }

    showSelection (home, loadScaledPicture (record->pictureData.getData(), record->pictureData.getSize(), 0.35),
                   localise (juce::String (record->name.value)));
}

void HeadsetRecordModel::showPicture (const juce::Image& picture, const juce::String& name)
{
    home.currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colour (0x00ffffff), picture, 0.8f,
                                        juce::Colour (0x33555555), picture, 0.8f, juce::Colour (0x331c1c1c), 0.0f);
    home.currentHeadsetLabel.setText (name, juce::dontSendNotification);
    // Called directly because a new picture or name leaves the view's bounds unchanged, and JUCE
    // lays out by itself only on a size change.
    home.resized();
    home.repaint();
}

void HeadsetRecordModel::applyChosen (const juce::String& key)
{
    // The uid is stored before it is looked up, so one that the database lacks still becomes the
    // headset in use.
    writeCurrentHeadset (home.tree, HeadsetInUse::record (key));
    setCurrentUserHeadphoneEq (home.tree, key);

    juce::String name;

    // Keys of under three characters count as no headset. A longer key without a matching record
    // keeps the default picture and an empty name.
    if (key.length() < 3)
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    auto picture = getDefaultImage();

    // With several records of one uid the last one wins.
    for (const auto& record : getHeadsetDatabase().headsets)
    {
        if (juce::String (record.uid.value) != key)
            continue;

        // Picture and name are replaced separately: if the first match has a picture and the
        // second only a name, the result is the first one's picture with the second one's name.
        if (record.pictureData.getSize() > 0)
            if (const auto image
                = juce::ImageFileFormat::loadFrom (record.pictureData.getData(), record.pictureData.getSize());
                image.isValid())
                picture = image;

        if (const auto recordName = juce::String (record.name.value); recordName.isNotEmpty())
            name = recordName;
    }

    showPicture (picture, name);
}

void HeadsetRecordModel::showCurrent()
{
    const auto key = readCurrentHeadset (home.tree).uid;
    home.headsetMenu->selectHeadset (key);
    // Stores the uid just read once more, and brings the user's own setting into line with the
    // tree.
    applyChosen (key);
    // Uses the same three-character limit as applyChosen(), so the alert appears together with the
    // "nothing selected" text.
    home.headsetAlertIcon.setVisible (key.length() < 3);
}

void HeadsetRecordModel::followOutput (const juce::String& deviceName)
{
    // Detection finds the headset's uid, which is what CurrentHeadset holds.
    if (const auto uid = findHeadsetNameForDevice (deviceName); uid.isNotEmpty())
    {
        writeCurrentHeadset (home.tree, HeadsetInUse::record (uid));
        home.headsetMenu->selectHeadset (uid);
    }

    // Runs for unrecognised devices too, since the texts and layout are refreshed whether or not
    // the headset changed.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HomeViewCon> (&home)]
        {
            if (auto* view = safe.getComponent())
            {
                view->updateLocalisedTexts();
                view->resized();
                view->repaint();
            }
        });
}

void HeadsetRecordModel::openChooser()
{
    home.headsetMenu->setVisible (true);
    // The chooser must be visible by now, as a hidden component can't take the keyboard focus
    // requested here.
    home.headsetMenu->toFront (true);
    home.headsetMenu->searchBarEditor.clear();
    home.headsetMenu->selectHeadset (readCurrentHeadset (home.tree).uid);
}

//==============================================================================
HeadsetProfileModel::HeadsetProfileModel (HomeViewCon& homeToUse) : home (homeToUse) { }

void HeadsetProfileModel::applySelection()
{
    const auto& database = getHeadsetDatabase();
    const auto n = home.currentHeadsetSelector.getSelectedId();

    writeCurrentHeadset (home.tree, HeadsetInUse::builtInProfile (n));

    if (auto* record = getCurrentUserRecord (home.tree))
    {
        // No selection removes the property rather than storing 0, so a stored value is always a
        // positive position.
        if (n > 0)
            record->setProperty (K::headphone_eq, n);
        else
            record->removeProperty (K::headphone_eq);
    }

    // With four profiles, IDs 1 to 4 pass. ID 5 shows nothing, though it has already been stored
    // above. Testing n first keeps a negative ID out of the unsigned cast.
    if (n <= 0 || (size_t) n > database.profiles.size())
    {
        showSelection (home, {}, {});
        return;
    }

    const auto& profile = database.profiles[(size_t) n - 1];
    showSelection (home, loadScaledPicture (profile.picture.data, profile.picture.size, 0.18), localise (profile.name));
}

void HeadsetProfileModel::showCurrent()
{
    // Silent, because applySelection() is called next: the drawing happens once, at once, and even
    // when the ID was already selected.
    home.currentHeadsetSelector.setSelectedId (readCurrentHeadset (home.tree).profile, juce::dontSendNotification);
    applySelection();
}

void HeadsetProfileModel::followOutput (const juce::String& deviceName)
{
    // Positions start at 1, so 0 means the device is unknown and the current headset stays.
    if (const auto index = findHeadsetIndexForDevice (deviceName); index > 0)
    {
        writeCurrentHeadset (home.tree, HeadsetInUse::builtInProfile (index));
        home.currentHeadsetSelector.setSelectedId (index, juce::sendNotificationAsync);
    }
}

//==============================================================================
HomeHeadsets::HomeHeadsets (HomeViewCon& home) : records (home), profiles (home) { }

HomeHeadsetModel& HomeHeadsets::current()
{
    // A single built-in profile is enough to switch from the records to the profiles.
    if (getHeadsetDatabase().profiles.empty())
        return records;

    return profiles;
}

} // namespace ambiro
