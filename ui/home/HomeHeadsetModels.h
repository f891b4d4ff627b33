#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

class HomeViewCon;

/** What the home screen does with the headset in use. The installed
    headset database decides the model: its downloaded records, named by uid
    and chosen in the headset chooser, or its built-in profiles, named by
    position and chosen in the headset selector.

    Message thread only.
*/
class HomeHeadsetModel
{
public:
    virtual ~HomeHeadsetModel() = default;

    /** The headset selector's item was chosen. */
    virtual void applySelection() = 0;

    /** `CurrentHeadset` changed: the selector, picture and name follow it. */
    virtual void showCurrent() = 0;

    /** The output device changed: a headset known for it becomes the one in use. */
    virtual void followOutput (const juce::String& deviceName) = 0;
};

/** The downloaded records: `CurrentHeadset` holds a uid, the chooser picks it. */
class HeadsetRecordModel final : public HomeHeadsetModel
{
public:
    explicit HeadsetRecordModel (HomeViewCon& home);

    void applySelection() override;
    void showCurrent() override;
    void followOutput (const juce::String& deviceName) override;

    /** Makes the record of that uid the headset in use and shows it. */
    void applyChosen (const juce::String& uid);

    /** Opens the headset chooser on the headset in use. */
    void openChooser();

    /** The headset picture shown when a headset has none of its own. */
    static juce::Image getDefaultImage();

private:
    void showPicture (const juce::Image& picture, const juce::String& name);

    HomeViewCon& home;
};

/** The built-in profiles: `CurrentHeadset` holds a position, the selector picks it. */
class HeadsetProfileModel final : public HomeHeadsetModel
{
public:
    explicit HeadsetProfileModel (HomeViewCon& home);

    void applySelection() override;
    void showCurrent() override;
    void followOutput (const juce::String& deviceName) override;

private:
    HomeViewCon& home;
};

/** Both models, and the one the installed database calls for. */
class HomeHeadsets
{
public:
    explicit HomeHeadsets (HomeViewCon& home);

    /** The records' model while the database has no built-in profiles, else the profiles'. */
    HomeHeadsetModel& current();

    HeadsetRecordModel records;
    HeadsetProfileModel profiles;
};

} // namespace ambiro
