#include "ui/home/HeadsetInstaller.h"

#include "core/Commands.h"
#include "core/CurrentHeadset.h"
#include "core/StatePost.h"
#include "ui/toolkit/HeadphoneSelectionModal.h"
#include "web/WebWorkers.h"

namespace ambiro
{

namespace
{
/** Makes the new database the program's, with the blobs loaded so far
    carried over to the rows of the same uid.
*/
void installDatabase (HeadsetDatabase& installed)
{
    auto& global = getHeadsetDatabase();

    for (auto& brand : installed.brands)
        for (const auto& old : global.brands)
            if (old.uid.value == brand.uid.value)
                brand.pictureData = old.pictureData;

    for (auto& headset : installed.headsets)
    {
        if (const auto* old = global.findHeadset (headset.uid.value))
        {
            headset.pictureData = old->pictureData;
            headset.leftCorrectionData = old->leftCorrectionData;
            headset.rightCorrectionData = old->rightCorrectionData;
        }
    }

    global = installed;
}
} // namespace

HeadsetInstaller::HeadsetInstaller (HeadphoneSelectionModal& chooserToFeed) : chooser (chooserToFeed)
{
    // The chooser's reachability check runs with the web client's threads,
    // which shutdown ends.
    chooser.startWorker = [] (std::function<void()> job) { return startWebWorker (std::move (job)); };

    auto& resources = ResourceManager::getInstance();
    resources.addListener (this);

    // The chooser listens now: a resource update already asked for starts.
    resources.chooserReady = true;
    if (resources.updateAllowed.load())
        resources.startUpdate (true, false);
}

HeadsetInstaller::~HeadsetInstaller()
{
    if (auto* resources = ResourceManager::getInstanceIfExists())
        resources->removeListener (this);
}

void HeadsetInstaller::assetLoaded (juce::String assetName, juce::MemoryBlock bytes)
{
    const auto wanted = assetName.toStdString();
    const auto isBrand = chooser.showAsset (assetName, bytes);

    runOnMessageThread (
        [wanted, bytes, isBrand]
        {
            auto& database = getHeadsetDatabase();

            if (isBrand)
            {
                for (auto& brand : database.brands)
                    if (brand.uid.value == wanted)
                        brand.pictureData = bytes;
                return;
            }

            for (auto& headset : database.headsets)
                if (headset.uid.value == wanted)
                    headset.pictureData = bytes;
        });
}

void HeadsetInstaller::headphoneEqLoaded (juce::ValueTree state, juce::String uid, juce::MemoryBlock bytes, bool left)
{
    if (chooser.showHeadphoneEq (uid, bytes, left))
    {
        runOnMessageThread (
            [wanted = uid.toStdString(), bytes, left]
            {
                for (auto& headset : getHeadsetDatabase().headsets)
                    if (headset.uid.value == wanted)
                        (left ? headset.leftCorrectionData : headset.rightCorrectionData) = bytes;
            });
    }

    if (readCurrentHeadset (state).uid == uid)
        invokeCommandAsync (CommandIds::InitHeadphoneEQ);
}

void HeadsetInstaller::headsetDatabaseChanged (HeadsetDatabase database)
{
    // The program's database belongs to the message thread: it is replaced
    // there, in one assignment, so no reader ever sees it half-changed.
    // On the message thread that happens at once and the chooser shows the
    // rows with the blobs carried over; elsewhere it reads a copy of its own,
    // and the blobs follow as the assets arrive.
    auto installed = std::make_shared<HeadsetDatabase> (std::move (database));
    const auto shown = juce::MessageManager::existsAndIsCurrentThread()
                           ? std::shared_ptr<const HeadsetDatabase> (installed)
                           : std::make_shared<const HeadsetDatabase> (*installed);
    runOnMessageThread ([installed] { installDatabase (*installed); });

    chooser.showDatabase (*shown);

    if (auto* resources = ResourceManager::getInstanceIfExists())
        resources->pool.start();
}

} // namespace ambiro
