#include "ui/home/HomeViewCon.h"

#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"

#include <BinaryData.h>
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

juce::Image HomeViewCon::getDefaultHeadsetImage()
{
    // Drawn once from the skin's picture at the size of a headset photo.
    static const juce::Image picture = []
    {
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

void HomeViewCon::applyHeadsetSelection()
{
    const auto& database = getHeadsetDatabase();
    const auto n = currentHeadsetSelector.getSelectedId();
    juce::Image picture;
    juce::String name;

    if (database.profiles.empty())
    {
        // The selected item and its record: both by the item ID, which is the
        // record's 1-based position, so name, picture and correction agree.
        const auto index = (size_t) (n - 1);
        const auto* record = n > 0 && index < database.headsets.size() ? &database.headsets[index] : nullptr;
        const auto uid = record != nullptr ? juce::String (record->uid.value) : juce::String();

        tree.setProperty (K::CurrentHeadset, uid, nullptr);
        setCurrentUserHeadphoneEq (tree, uid);

        if (record != nullptr)
        {
            if (record->pictureData.getSize() > 0)
                if (const auto image
                    = juce::ImageFileFormat::loadFrom (record->pictureData.getData(), record->pictureData.getSize());
                    image.isValid())
                    picture = image.rescaled (juce::roundToInt (image.getWidth() * 0.35),
                                              juce::roundToInt (image.getHeight() * 0.35),
                                              juce::Graphics::highResamplingQuality);

            name = localise (juce::String (record->name.value));
        }
    }
    else
    {
        tree.setProperty (K::CurrentHeadset, n, nullptr);

        if (auto* record = getCurrentUserRecord (tree))
        {
            if (n > 0)
                record->setProperty (K::headphone_eq, n);
            else
                record->removeProperty (K::headphone_eq);
        }

        if (n > 0 && (size_t) n <= database.profiles.size())
        {
            const auto& profile = database.profiles[(size_t) n - 1];

            if (profile.picture.size > 0)
                if (const auto image = juce::ImageFileFormat::loadFrom (profile.picture.data, profile.picture.size);
                    image.isValid())
                    picture = image.rescaled (juce::roundToInt (image.getWidth() * 0.18),
                                              juce::roundToInt (image.getHeight() * 0.18),
                                              juce::Graphics::highResamplingQuality);

            name = localise (profile.name);
        }
    }

    if (name.isEmpty())
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colours::transparentBlack, picture, 1.0f,
                                   juce::Colours::transparentBlack, picture, 1.0f, juce::Colours::transparentBlack);
    currentHeadsetLabel.setText (name, juce::dontSendNotification);
}

void HomeViewCon::showHeadsetPicture (const juce::Image& picture, const juce::String& name)
{
    currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colour (0x00ffffff), picture, 0.8f,
                                   juce::Colour (0x33555555), picture, 0.8f, juce::Colour (0x331c1c1c), 0.0f);
    currentHeadsetLabel.setText (name, juce::dontSendNotification);
    resized();
    repaint();
}

void HomeViewCon::applyChosenHeadset (const juce::String& key)
{
    tree.setProperty (K::CurrentHeadset, key, nullptr);
    setCurrentUserHeadphoneEq (tree, key);

    juce::String name;

    if (key.length() < 3)
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    auto picture = getDefaultHeadsetImage();

    // With several records of one uid the last one wins.
    for (const auto& record : getHeadsetDatabase().headsets)
    {
        if (juce::String (record.uid.value) != key)
            continue;

        if (record.pictureData.getSize() > 0)
            if (const auto image
                = juce::ImageFileFormat::loadFrom (record.pictureData.getData(), record.pictureData.getSize());
                image.isValid())
                picture = image;

        if (const auto recordName = juce::String (record.name.value); recordName.isNotEmpty())
            name = recordName;
    }

    showHeadsetPicture (picture, name);
}

void HomeViewCon::reactToCurrentHeadset()
{
    if (getHeadsetDatabase().profiles.empty())
    {
        const auto key = tree.getProperty (K::CurrentHeadset).toString();
        headsetMenu->selectHeadset (key);
        applyChosenHeadset (key);
        headsetAlertIcon.setVisible (key.length() < 3);
        return;
    }

    currentHeadsetSelector.setSelectedId (intOf (tree, K::CurrentHeadset), juce::dontSendNotification);
    applyHeadsetSelection();
}

void HomeViewCon::applyHeadsetForOutput (const juce::String& deviceName)
{
    if (getHeadsetDatabase().profiles.empty())
    {
        // Detection finds the headset's uid, which is what CurrentHeadset holds.
        if (const auto uid = findHeadsetNameForDevice (deviceName); uid.isNotEmpty())
        {
            tree.setProperty (K::CurrentHeadset, uid, nullptr);
            headsetMenu->selectHeadset (uid);
        }

        juce::MessageManager::callAsync (
            [safe = self]
            {
                if (auto* view = safe.getComponent())
                {
                    view->updateLocalisedTexts();
                    view->resized();
                    view->repaint();
                }
            });
        return;
    }

    if (const auto index = findHeadsetIndexForDevice (deviceName); index > 0)
    {
        tree.setProperty (K::CurrentHeadset, index, nullptr);
        currentHeadsetSelector.setSelectedId (index, juce::sendNotificationAsync);
    }
}

void HomeViewCon::openHeadsetMenu()
{
    headsetMenu->setVisible (true);
    headsetMenu->toFront (true);
    headsetMenu->searchBarEditor.clear();
    headsetMenu->selectHeadset (tree.getProperty (K::CurrentHeadset).toString());
}

void HomeViewCon::headphoneMenuClosed()
{
    headsetMenu->setVisible (false);
}

void HomeViewCon::headphoneChosen (const juce::String& uid)
{
    applyChosenHeadset (uid);
}

void HomeViewCon::headsetListChanged()
{
    juce::MessageManager::callAsync (
        [safe = self]
        {
            if (auto* view = safe.getComponent())
            {
                view->valueTreePropertyChanged (view->tree, K::OutputDevices);
                view->updateLocalisedTexts();
            }
        });
}

} // namespace ambiro
