#pragma once

#include "web/ResourceManager.h"

namespace ambiro
{

class HeadphoneSelectionModal;

/** Takes what the resource manager downloads for the headsets (the
    database, brand logos and headset pictures, EQ responses), installs it in
    the program's headset database and shows it in the headset chooser; when
    a response of the headset in use arrives, the engine loads the headphone
    correction again.

    Built with the chooser, after it, and gone before it. While it exists the
    chooser counts as ready: a resource update already asked for starts when
    it is built. The resource manager's reports may come from any thread; the
    program's database is changed on the message thread only.
*/
class HeadsetInstaller final : public ResourceManager::ResourceManagerListener
{
public:
    explicit HeadsetInstaller (HeadphoneSelectionModal& chooser);
    ~HeadsetInstaller() override;

    void assetLoaded (juce::String assetName, juce::MemoryBlock bytes) override;
    void headsetDatabaseChanged (HeadsetDatabase database) override;
    void headphoneEqLoaded (juce::ValueTree state, juce::String uid, juce::MemoryBlock bytes, bool left) override;

private:
    HeadphoneSelectionModal& chooser;

    JUCE_DECLARE_NON_COPYABLE (HeadsetInstaller)
};

} // namespace ambiro
