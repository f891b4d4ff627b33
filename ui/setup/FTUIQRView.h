#pragma once

#include "ui/setup/SetupRequests.h"
#include "ui/setup/SetupServices.h"
#include "ui/toolkit/AnimatedGIF.h"
#include "ui/toolkit/ViewBase.h"

#include <optional>

namespace ambiro
{

/** The ear-photo page of the first-time setup: the QR code a phone scans.
    Layout view: the components and their texts. Message thread only.
*/
class FTUIQRView : public ViewBase
{
public:
    explicit FTUIQRView (juce::ValueTree tree);

    void updateLocalisedTexts() override;

    /** The scan texts of the headline and the two info lines. */
    void setScanTexts();

    juce::TextButton backButton { "backButton" }, doneButton { "doneButton" },
        useGenericButton { "useGenericButton" };
    juce::Label headlineLabel { "headlineLabel" };
    juce::TextEditor infoTextEditor { "infoTextEditor" }, infoTextEditor2 { "infoTextEditor2" },
        submitEarInfoLTextEditor { "submitEarInfoLTextEditor" };
    juce::ImageComponent qrImageComponent { "qrImageComponent" };
    juce::TextButton submitEarInfoButton { "submitEarInfoButton" };
    juce::TextEditor statusTextEditor { "statusTextEditor" };

    SetupProgress progress;
    juce::ProgressBar downloadProgressBar { progress.shown };

    /** The instruction animation of the current scan cycle, when one loaded. */
    std::unique_ptr<AnimatedGIFComponent> gifComponent;
};

/** The largest QR picture and instruction animation accepted, and the largest
    QR picture side: checked before anything is decoded.
*/
inline constexpr juce::int64 maximumQrImageBytes = 2 * 1024 * 1024;
inline constexpr int maximumQrImageSide = 2048;
inline constexpr juce::int64 maximumInstructionGifBytes = 8 * 1024 * 1024;

/** The width and height a PNG, GIF or JPEG file announces, read from its
    header without decoding it; nothing for any other data.
*/
std::optional<juce::Point<int>> readImageDimensions (const juce::MemoryBlock& bytes);

/** Decodes a downloaded QR picture: nothing when it is larger than the limits
    above or cannot be decoded. Any thread.
*/
juce::Image decodeQrImage (const juce::MemoryBlock& bytes);

/** Where a QR reply keeps its parts: the layout of the QR screen first, then
    that of the request's own description.
*/
struct QrReplyParts
{
    juce::String imageUrl, videoUrl, gifUrl;
};
QrReplyParts readQrReply (const juce::var& reply);

/** The ear-photo page's behaviour: the QR code, the poll schedule, the pull
    of a new photo's HRTF and the generic fallback. Every request runs on a
    web worker, one poll at a time; results reach the page only while it shows
    and only for the scan cycle that asked. Message thread only.
*/
class FTUIQRViewCon
    : public FTUIQRView
    , public juce::Timer
{
public:
    FTUIQRViewCon (juce::ValueTree tree, SetupServices services);
    ~FTUIQRViewCon() override;

    void timerCallback() override;

    void startScanCycle();
    void stopScanCycle();
    void pollForNewHrtfRequest (bool alertIfNothingNew = false);
    void nextPressed();
    void goBack();
    void startGenericOnboarding();
    void showCreatingState();
    void showGenericState();
    void showProgressOnly();

    bool setupMode = true;
    std::atomic<bool> pollInProgress { false };
    bool pullWorkerStarted = false, registrationRunning = false;
    bool firstPollDone = false, minutePollDone = false, mobileInfoShown = false;
    bool baselinePending = false, alertAfterPoll = false;
    int elapsedSeconds = 0, secondsSincePoll = 0, requestsAtStart = 0;
    juce::String videoUrl;

protected:
    /** Whose photo the cycle waits for: the new user's after the PIN page, else
        the current user's. False when there is no such user: the page was left.
    */
    bool chooseScanUser (int previous);
    void showScanPage();
    void requestQrCode();
    void showQrReplyError();
    void showQrFailure();
    void showQrImage (const juce::Image& image);
    void loadInstructionGif (const juce::MemoryBlock& bytes);
    void pollLanded (int requests);
    void startPullWorker();
    void confirmGenericChoice();
    void showMobileInfoAlert();
    void openInstructionVideo();
    void setStatusText (const juce::String& text);

    /** The new user's or generic registration, on a worker. */
    void runPersonalPull (PullReason reason, bool usingGeneric, int cycle);

    /** An existing user's new photo, on a worker. */
    void runRetakePull (int cycle);

    SetupServices services;
    SetupRequests cycleRequests { *this }, pollRequests { *this };
    int currentCycle = 0;
};

} // namespace ambiro
