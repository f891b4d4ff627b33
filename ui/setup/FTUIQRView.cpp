/*
 * Shows a QR code for submitting ear photos, then watches the account's request count until a new
 * one has arrived and fetches its HRTF. startScanCycle decides who is scanning and begins a
 * numbered cycle; timerCallback polls through pollForNewHrtfRequest, pollLanded compares the
 * counts, and startPullWorker runs the first-time or the retake pull. Workers change the page
 * through landers tied to the cycle, so ending or restarting a cycle silences them. pollInProgress
 * and registrationRunning keep polls and registrations from overlapping. The helpers at the top
 * check downloaded pictures before they are decoded.
 */
#include "ui/setup/FTUIQRView.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/SkinAddresses.h"
#include "web/ApiClient.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/SignInRequests.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

#include <cstring>

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
// The first byte is the most significant: 0x01 0x2C gives 1 * 256 + 44 = 300. Four bytes starting
// with 0x80 or more come out negative, which decodeQrImage refuses as a size. The caller makes
// sure that the bytes exist.
int readBigEndian (const juce::uint8* p, int bytes)
{
    int value = 0;

    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];

    return value;
}

std::optional<juce::Point<int>> readJpegDimensions (const juce::uint8* data, size_t size)
{
    // Walks the markers up to the first start-of-frame, which holds the size.
    size_t at = 2;

    // A start-of-frame segment is read up to at + 8, so this bound keeps the reads inside the
    // data. Starting at 2 skips the two bytes that open a JPEG file.
    while (at + 9 < size)
    {
        if (data[at] != 0xff)
            return std::nullopt;

        const auto marker = data[at + 1];
        const auto length = (size_t) readBigEndian (data + at + 2, 2);

        // The range 0xC0 to 0xCF holds the frame headers, but 0xC4, 0xC8 and 0xCC in it have other
        // meanings and carry no picture size.
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
                                  && marker != 0xcc;

        // After the marker and the length comes one byte of sample precision, then the height at +
        // 5 and the width at + 7. The point wants the width first, so the two are read in reverse
        // order.
        if (startOfFrame)
            return juce::Point<int> (readBigEndian (data + at + 7, 2), readBigEndian (data + at + 5, 2));

        // The length counts its own two bytes, so a smaller value means broken data.
        if (length < 2)
            return std::nullopt;

        // The two marker bytes are not part of the length: a segment at 2 with length 16 puts the
        // next marker at 2 + 2 + 16 = 20.
        at += 2 + length;
    }

    return std::nullopt;
}

// Gives an empty string for a missing object as well as for a missing key, so readQrReply can look
// into nested parts without testing them first.
juce::String textAt (const juce::var& object, const char* key)
{
    return isJsonObject (object) ? object.getProperty (key, {}).toString() : juce::String();
}

juce::String firstNonEmpty (std::initializer_list<juce::String> texts)
{
    for (const auto& text : texts)
        if (text.isNotEmpty())
            return text;

    return {};
}
} // namespace

// Reads the size from the file header alone, without decoding any pixels. The format is recognised
// by its leading bytes, and data that is too short or of another kind gives no value.
std::optional<juce::Point<int>> readImageDimensions (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    // A PNG starts with an 8-byte signature and a 4-byte chunk length, so IHDR stands at 12, the
    // width at 16 and the height at 20. That makes 24 bytes the least that can be read.
    if (size >= 24 && std::memcmp (data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp (data + 12, "IHDR", 4) == 0)
        return juce::Point<int> (readBigEndian (data + 16, 4), readBigEndian (data + 20, 4));

    // GIF stores its sizes with the low byte first, unlike the other two formats: 0x2C 0x01 is 44
    // + 256 = 300.
    if (size >= 10 && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0))
        return juce::Point<int> (data[6] | (data[7] << 8), data[8] | (data[9] << 8));

    if (size >= 4 && data[0] == 0xff && data[1] == 0xd8)
        return readJpegDimensions (data, size);

    return std::nullopt;
}

// Gives an invalid image for data that is empty, too large, of an unknown format or not decodable,
// so callers need to test only isValid.
juce::Image decodeQrImage (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty() || (juce::int64) bytes.getSize() > maximumQrImageBytes)
        return {};

    // The byte limit alone is not enough, since a small compressed file can declare a huge
    // picture. The declared size is therefore checked before the decoder allocates memory for it.
    const auto dimensions = readImageDimensions (bytes);

    if (! dimensions.has_value() || dimensions->x <= 0 || dimensions->y <= 0 || dimensions->x > maximumQrImageSide
        || dimensions->y > maximumQrImageSide)
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

// A link may stand in more than one place in the reply, and the first non-empty one wins: the top
// level before the resources for the QR image, the instructions before the resources for the video
// and the GIF.
QrReplyParts readQrReply (const juce::var& reply)
{
    const auto resources = getObjectProperty (reply, "qr_code_resources_info");
    const auto instructions = getObjectProperty (resources, "instruction_info");

    return { firstNonEmpty ({ textAt (reply, "qr_image_url"), textAt (resources, "qr_image_url") }),
             firstNonEmpty ({ textAt (instructions, "video_url"), textAt (resources, "video_url") }),
             firstNonEmpty ({ textAt (instructions, "qr_code_gif"), textAt (resources, "qr_code_gif") }) };
}

//==============================================================================
FTUIQRView::FTUIQRView (juce::ValueTree stateTree) : ViewBase (std::move (stateTree))
{
    for (auto* editor : { &infoTextEditor, &infoTextEditor2, &submitEarInfoLTextEditor, &statusTextEditor })
        setUpReadOnlyTextEditor (*editor);

    headlineLabel.setInterceptsMouseClicks (false, false);
    qrImageComponent.setImagePlacement (juce::RectanglePlacement::centred);

    for (auto* component : std::initializer_list<juce::Component*> {
             &backButton, &doneButton, &useGenericButton, &headlineLabel, &infoTextEditor, &infoTextEditor2,
             &submitEarInfoLTextEditor, &qrImageComponent, &submitEarInfoButton, &statusTextEditor,
             &downloadProgressBar })
        addAndMakeVisible (component);

    updateLocalisedTexts();
}

// Kept apart from the other texts because showCreatingState and showGenericState overwrite some of
// these; showScanPage calls it to bring the scanning texts back.
void FTUIQRView::setScanTexts()
{
    headlineLabel.setText (localise ("FQ_HEADLINE_LABEL"), juce::dontSendNotification);
    infoTextEditor.setText (localise ("FQ_STR_INFO"), false);
    infoTextEditor2.setText (localise ("FQ_STR_INFO2"), false);
}

void FTUIQRView::updateLocalisedTexts()
{
    backButton.setButtonText (localise ("FQ_BACK_BUTTON"));
    backButton.setTooltip (localise ("FQ_BACK_BUTTON_TOOLTIP"));
    doneButton.setButtonText (localise ("FQ_DONE_BUTTON"));
    doneButton.setTooltip (localise ("FQ_DONE_BUTTON_TOOLTIP"));
    useGenericButton.setButtonText (localise ("FQ_USE_GENERIC_BUTTON"));
    useGenericButton.setTooltip (localise ("FQ_USE_GENERIC_BUTTON_TOOLTIP"));
    submitEarInfoButton.setButtonText (toUpperCaseWithAccents (localise ("FQ_SUBMIT_EAR_INFO_BUTTON")));
    submitEarInfoButton.setTooltip (localise ("FQ_SUBMIT_EAR_INFO_BUTTON_TOOLTIP"));
    headlineLabel.setTooltip (localise ("FQ_HEADLINE_LABEL_TOOLTIP"));
    infoTextEditor.setTooltip (localise ("FQ_INFO_TEXT_EDITOR_TOOLTIP"));
    infoTextEditor2.setTooltip (localise ("FQ_INFO_TEXT_EDITOR_TOOLTIP"));
    submitEarInfoLTextEditor.setText (localise ("FQ_STR_SUBMIT_EAR_INFO"), false);
    submitEarInfoLTextEditor.setTooltip (localise ("FQ_SUBMIT_EAR_INFO_TEXT_EDITOR_TOOLTIP"));
    qrImageComponent.setTooltip (localise ("FQ_QR_IMAGE_COMPONENT_TOOLTIP"));
    statusTextEditor.setTooltip (localise ("FQ_STATUS_TEXT_EDITOR_TOOLTIP"));
    downloadProgressBar.setName ("downloadProgressBar");
    downloadProgressBar.setTooltip (localise ("FQ_DOWNLOAD_PROGRESS_BAR_TOOLTIP"));
    setScanTexts();
}

//==============================================================================
FTUIQRViewCon::FTUIQRViewCon (juce::ValueTree stateTree, SetupServices servicesToUse)
    : FTUIQRView (std::move (stateTree)), services (std::move (servicesToUse))
{
    backButton.onClick = [this] { goBack(); };
    doneButton.onClick = [this] { nextPressed(); };
    // The question is posted so that it opens after the click has returned, and the safe pointer
    // covers a page that is gone by then.
    useGenericButton.onClick = [this]
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<FTUIQRViewCon> (this)]
            {
                if (safe != nullptr)
                    safe->confirmGenericChoice();
            });
    };
    submitEarInfoButton.onClick = [this] { openInstructionVideo(); };
}

FTUIQRViewCon::~FTUIQRViewCon()
{
    stopTimer();
    cycleRequests.invalidate();
    gifComponent.reset();
}

void FTUIQRViewCon::setStatusText (const juce::String& text)
{
    statusTextEditor.setText (text, false);
}

// Ends the cycle for good: with its number outdated, replies for the QR code, the video link and
// the pull no longer reach the page.
void FTUIQRViewCon::stopScanCycle()
{
    stopTimer();
    progress.follow (false);
    cycleRequests.invalidate();
    videoUrl = {};
    gifComponent.reset();
}

// Starts scanning from the beginning, both for a page just opened and after a rejected photo. It
// may also leave the page or turn to the generic onboarding, and then no timer is started here.
void FTUIQRViewCon::startScanCycle()
{
    infoTextEditor2.setVisible (true);
    pullWorkerStarted = false;

    const int previous = tree.getProperty (Keys::PrevViewState, noView);

    // On false the view has already been changed, so nothing more may be set up for this page.
    if (! chooseScanUser (previous))
        return;

    const bool fromWelcome = tree.getProperty (Keys::StartingFromWelcome, false);

    // Neither the welcome page nor one of the pages that lead here came before, so no QR code is
    // shown and the user saved at registration gets the generic HRTF.
    if (! (fromWelcome || previous == homeView || previous == settingsUsersView || previous == ftuiPinView))
    {
        stopTimer();
        tree.setProperty (Keys::TEMP_FTUIusername, tree.getProperty (Keys::PreregUserEmail), nullptr);
        startGenericOnboarding();
        return;
    }

    // Without a count from the PIN page (a retake from Home), the first poll
    // sets the count to compare with, so an old photo never counts as new.
    baselinePending = ! tree.hasProperty (Keys::TEMP_FTUIrequests);
    // The 0 is a placeholder that is not compared while baselinePending is set; pollLanded
    // replaces it with the first count it gets.
    requestsAtStart = baselinePending ? 0 : (int) tree.getProperty (Keys::TEMP_FTUIrequests, 0);
    progress.follow (false);
    progress.shown = 0.0;
    // Needed before requestQrCode, which ties its replies to currentCycle. It also outdates
    // whatever an earlier cycle still has under way.
    currentCycle = cycleRequests.begin();

    showScanPage();
    requestQrCode();
    resized();

    tree.setProperty (Keys::LastActiveViewState, "FTUI_QR", nullptr);
    elapsedSeconds = 0;
    secondsSincePoll = 61;
    firstPollDone = minutePollDone = false;
    alertAfterPoll = false;
    startTimer (1000);
}

// Decides between setup and retake. Coming from the PIN page, the name is already in the tree and
// the generic HRTF is on offer; otherwise the current user retakes the photo and that choice is
// hidden.
bool FTUIQRViewCon::chooseScanUser (int previous)
{
    if (previous == ftuiPinView)
    {
        useGenericButton.setVisible (true);
        setupMode = true;
        return true;
    }

    const auto* users = tree.getProperty (Keys::UserArray).getArray();
    const int current = tree.getProperty (Keys::CurrentUser, -1);

    // The stored index can be stale or missing: with two users, 0 and 1 are accepted, while -1 and
    // 2 lead away from the page. getArray gives null when the property holds no array.
    if (users == nullptr || users->isEmpty() || current < 0 || current >= users->size())
    {
        stopScanCycle();

        // Resumed at start-up without a user, there is no screen to go
        // back to: the setup starts over on the welcome page.
        if (previous == noView)
        {
            tree.setProperty (Keys::StartingFromWelcome, true, nullptr);
            tree.setProperty (Keys::LastActiveViewState, "FTUI_WELCOME", nullptr);
            changeViewState (tree, ftuiWelcomeView);
        }
        else
        {
            changeViewState (tree, previous);
        }

        return false;
    }

    // The QR request, the polls and the status check read the name from this property, so a retake
    // has to put the current user's id there first.
    tree.setProperty (Keys::TEMP_FTUIusername, getCurrentUserProperty (tree, Keys::user_id).toString(), nullptr);
    useGenericButton.setVisible (false);
    setupMode = false;
    return true;
}

void FTUIQRViewCon::showScanPage()
{
    setScanTexts();
    headlineLabel.setVisible (true);
    downloadProgressBar.setVisible (false);
    doneButton.setVisible (true);
    statusTextEditor.clear();
    statusTextEditor.setVisible (false);

    for (auto* component : std::initializer_list<juce::Component*> {
             &qrImageComponent, &infoTextEditor, &infoTextEditor2, &submitEarInfoButton, &submitEarInfoLTextEditor })
        component->setVisible (true);

    backButton.setEnabled (true);
    gifComponent.reset();
}

// One worker fetches the reply, the optional animation and the QR picture in turn. It works on a
// copy of the configuration and touches the page through land alone, so leaving the page makes its
// remaining results harmless.
void FTUIQRViewCon::requestQrCode()
{
    ApiClientConfig config;
    config.setLanguageFromSettings (tree);
    config.userId = tree[Keys::TEMP_FTUIusername].toString();
    qrImageComponent.setImage ({});

    const auto land = cycleRequests.lander (currentCycle);
    startWebWorker (
        [this, config, land]
        {
            const auto reply = postQrCodeRequest (config);

            if (! isJsonObject (reply))
            {
                land ([this] { showQrReplyError(); });
                return;
            }

            const auto parts = readQrReply (reply);
            // Landed before the downloads begin, so the video button can use the link while the
            // pictures are still loading.
            land ([this, video = parts.videoUrl] { videoUrl = video; });

            if (parts.gifUrl.startsWith ("http"))
            {
                // The animation is extra: it loads beside the QR code, in memory only.
                const auto gif = downloadToMemory (parts.gifUrl, nullptr, maximumInstructionGifBytes);

                if (isCompleteDownload (gif))
                    land ([this, bytes = gif.bytes] { loadInstructionGif (bytes); });
            }

            if (! parts.imageUrl.startsWith ("http"))
            {
                land ([this] { showQrFailure(); });
                return;
            }

            // Up to six tries; an incomplete download and a picture that cannot be decoded each
            // use up one. The abort test keeps a shutdown from waiting for the remaining tries.
            for (int attempt = 0; attempt < 6 && ! isWebWorkAborted(); ++attempt)
            {
                const auto download = downloadToMemory (parts.imageUrl, nullptr, maximumQrImageBytes);

                if (! isCompleteDownload (download))
                    continue;

                // Decoding takes place on the worker, and the message thread receives the finished
                // image.
                if (const auto image = decodeQrImage (download.bytes); image.isValid())
                {
                    land ([this, image] { showQrImage (image); });
                    return;
                }
            }

            land ([this] { showQrFailure(); });
        });
}

// Without a usable reply there is nothing to scan, so the page is cleared down to the error text
// and Back. When only the picture fails, showQrFailure leaves the rest of the page in place.
void FTUIQRViewCon::showQrReplyError()
{
    for (auto* component : std::initializer_list<juce::Component*> {
             &headlineLabel, &infoTextEditor, &infoTextEditor2, &qrImageComponent, &submitEarInfoButton, &doneButton })
        component->setVisible (false);

    statusTextEditor.setText (localise ("FTUI_ERROR_GENERATING_QR_CODE"), false);
    statusTextEditor.setVisible (true);
    backButton.setEnabled (true);
    resized();
    repaint();
}

void FTUIQRViewCon::showQrFailure()
{
    statusTextEditor.setText (localise ("FTUI_ERROR_GENERATING_QR_CODE"), false);
    statusTextEditor.setVisible (true);
    backButton.setEnabled (true);
}

void FTUIQRViewCon::showQrImage (const juce::Image& image)
{
    qrImageComponent.setVisible (true);
    qrImageComponent.setImage (image, juce::RectanglePlacement::centred);
}

void FTUIQRViewCon::loadInstructionGif (const juce::MemoryBlock& bytes)
{
    auto gif = std::make_unique<AnimatedGIFComponent> (bytes.getData(), bytes.getSize());

    // Bytes that are not a readable GIF leave the component without an image. The video button
    // then stays; otherwise the animation takes its place.
    if (gif->gif == nullptr)
    {
        submitEarInfoButton.setVisible (true);
    }
    else
    {
        submitEarInfoButton.setVisible (false);
        gifComponent = std::move (gif);
        addAndMakeVisible (*gifComponent);
        // A frame rate of 0 belongs to a still picture, which has nothing to play.
        gifComponent->setPlaying (gifComponent->framesPerSecond > 0);
    }

    resized();
    repaint();
}

// Sets the pace of the polling: one poll on the first tick, the next after more than 60 idle
// seconds, then one after more than 10, and after more than 30 once 600 seconds have passed. No
// poll starts from second 900 on.
void FTUIQRViewCon::timerCallback()
{
    const auto t = elapsedSeconds;

    if (t > 900)
        stopTimer();

    // Ten minutes without a photo end the wait in the setup, and the user goes on with the generic
    // HRTF. A retake has an HRTF to fall back on and keeps polling at the slower pace.
    if (t == 600 && setupMode)
    {
        stopTimer();

        // A photo found meanwhile wins over the fallback: one registration at a time.
        if (! pullWorkerStarted && ! registrationRunning)
            startGenericOnboarding();
    }

    elapsedSeconds = t + 1;

    // The pause is measured from the end of a poll: while one is under way the count stands still,
    // so a slow server is not asked again straight after its answer.
    if (! pollInProgress)
        ++secondsSincePoll;

    if (elapsedSeconds >= 900)
        return;

    if (! firstPollDone)
    {
        pollForNewHrtfRequest();
        firstPollDone = true;
        return;
    }

    // This poll happens once per cycle and opens the way for the regular ones below, which wait
    // for minutePollDone.
    if (secondsSincePoll > 60 && ! minutePollDone)
    {
        pollForNewHrtfRequest();
        minutePollDone = true;
        return;
    }

    if (minutePollDone
        && ((secondsSincePoll > 10 && elapsedSeconds < 600) || (secondsSincePoll > 30 && elapsedSeconds > 600)))
        pollForNewHrtfRequest();
}

// Asks for the account's request count on a worker and brings the answer to pollLanded. It is
// called by the timer and by Next, and either call restarts the pause before the next timed poll.
void FTUIQRViewCon::pollForNewHrtfRequest (bool alertIfNothingNew)
{
    secondsSincePoll = 0;
    // Remembered before the check for a running poll, so that pressing Next during one still gets
    // its alert when that poll lands.
    alertAfterPoll = alertAfterPoll || alertIfNothingNew;

    // One poll at a time: a poll still under way answers for this one too.
    if (pollInProgress.exchange (true))
        return;

    // Read here on the message thread; the worker uses these copies and not the page's members.
    const auto userId = tree[Keys::TEMP_FTUIusername].toString();
    const auto fetch = services.fetchHrtfRequests;
    const auto cycle = currentCycle;

    const auto started = startWebWorker (
        [safe = juce::Component::SafePointer<FTUIQRViewCon> (this), userId, fetch, cycle]
        {
            // -1 stands for no answer. pollLanded takes it neither as a starting count nor as a
            // new photo.
            const auto requests = fetch != nullptr ? fetch (userId) : -1;

            juce::MessageManager::callAsync (
                [safe, requests, cycle]
                {
                    if (safe == nullptr)
                        return;

                    // An answer for a hidden page or an ended cycle is dropped, but the flag has
                    // to be released all the same, or a later cycle could not poll.
                    if (safe->isVisible() && safe->cycleRequests.isCurrent (cycle))
                        safe->pollLanded (requests);
                    else
                        safe->pollInProgress = false;
                });
        });

    if (! started)
        pollInProgress = false;
}

void FTUIQRViewCon::pollLanded (int requests)
{
    const auto alert = std::exchange (alertAfterPoll, false);

    // The first count after a start without one is recorded and nothing else: if it is 2, another
    // 2 means no change and a 3 starts the pull. An answer of -1 leaves the starting count open
    // for the next poll.
    if (baselinePending && requests >= 0)
    {
        baselinePending = false;
        requestsAtStart = requests;
    }
    else if (requests > 0 && requests > requestsAtStart && ! registrationRunning)
    {
        // pollInProgress deliberately stays set on this path, so no poll runs beside the pull;
        // startPullWorker releases it at the end.
        pullWorkerStarted = true;
        showCreatingState();
        startPullWorker();
        return;
    }

    pollInProgress = false;

    if (alert && ! pullWorkerStarted && ! mobileInfoShown)
    {
        mobileInfoShown = true;
        showMobileInfoAlert();
    }
}

// Runs the pull that fits the mode and releases both flags when it has ended. While
// registrationRunning is set, neither a second pull nor the generic onboarding can start.
void FTUIQRViewCon::startPullWorker()
{
    registrationRunning = true;
    // Both values are copied for the worker, because a rejected photo restarts the cycle and may
    // change them while it is still running.
    const auto cycle = currentCycle;
    const auto personal = setupMode;

    const auto started = startWebWorker (
        [this, safe = juce::Component::SafePointer<FTUIQRViewCon> (this), cycle, personal]
        {
            if (personal)
            {
                runPersonalPull (PullReason::NewUser, false, cycle);
                postStateChange (tree, Keys::ShowHomeViewTutorial, true);
            }
            else
            {
                runRetakePull (cycle);
            }

            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe == nullptr)
                        return;

                    // A rejected photo has started a new cycle by now: it
                    // polls when Next is pressed.
                    safe->stopTimer();
                    safe->pollInProgress = false;
                    safe->registrationRunning = false;
                });
        });

    // No closing step will be posted without a worker, so the flags and Back, which
    // showCreatingState disabled, are restored here.
    if (! started)
    {
        registrationRunning = false;
        pollInProgress = false;
        backButton.setEnabled (true);
    }
}

// Worker: registers the setup's user with a personal or the generic HRTF. The personal way first
// asks for the account's status, and a refusal there ends the pull before anything is registered.
void FTUIQRViewCon::runPersonalPull (PullReason reason, bool usingGeneric, int cycle)
{
    const auto land = cycleRequests.lander (cycle);

    if (! usingGeneric)
    {
        // The state tree belongs to the message thread, so the worker has the configuration built
        // there and waits for it. An empty result means that the call did not take place, and the
        // pull is given up.
        const auto config = callOnMessageThread<ApiClientConfig> (
            [this]
            {
                ApiClientConfig c;
                c.setLanguageFromSettings (tree);
                c.userId = tree[Keys::TEMP_FTUIusername].toString();
                c.userHrtfInfoFetch = true;
                return c;
            });

        if (! config.has_value())
            return;

        const auto info = getObjectProperty (postStatusCheck (*config), "user_hrtf_info");

        if (! isJsonObject (info) || getReplyInt (info, "status_code") != 200)
        {
            // An answer with a status other than 200 is reported as a used-up account, a missing
            // answer as an unreachable server. Both keys are literals, so the pointer is still
            // valid when the posted step runs.
            const auto key = isJsonObject (info) ? "FTUI_EXHAUSTED_USER" : "FTUI_CANT_REACH_SERVER";
            land (
                [this, key]
                {
                    setStatusText (localise (key));
                    backButton.setEnabled (true);
                });
            return;
        }
    }

    // Without a registration service the result counts as a reply error, which leads to the branch
    // that enables Back.
    const auto result
        = services.registerUser != nullptr
              ? services.registerUser (reason,
                                       cycleRequests.statusText (cycle, [this] (const juce::String& text)
                                                                 { setStatusText (text); }),
                                       tree, progress.target())
              : (std::uint32_t) ApiResultCode::ReplyError;

    if (result == 1)
    {
        if (services.saveApplyDefaultsAndChangeView)
            services.saveApplyDefaultsAndChangeView (tree);

        runStatusCheck (tree, false);
    }
    else if (result == (std::uint32_t) ApiResultCode::ImageRejected)
    {
        // A rejected photo sends the user back to scanning, with a new QR code and a new cycle.
        land (
            [this]
            {
                stopTimer();
                qrImageComponent.setVisible (false);
                startScanCycle();
            });
    }
    else
    {
        land ([this] { backButton.setEnabled (true); });
    }

    // Dropped after a rejected photo once startScanCycle has begun a new cycle, since this lander
    // belongs to the old one; the new cycle has then already reset the progress and hidden the
    // bar.
    land (
        [this]
        {
            progress.follow (false);
            downloadProgressBar.setVisible (false);
        });
}

// Worker: adds a new HRTF to a user who is already registered. The steps build on one another: the
// reply is requested, checked and applied, the file is downloaded, and only then is the newest
// HRTF selected and the finish page shown.
void FTUIQRViewCon::runRetakePull (int cycle)
{
    const auto land = cycleRequests.lander (cycle);
    const auto statusText = cycleRequests.statusText (cycle, [this] (const juce::String& text) { setStatusText (text); });
    const auto reason = PullReason::FirstTimeSetup;
    const auto reply = requestHrtfPull (reason, tree, statusText);

    if (! isJsonObject (reply))
        return;

    const auto checked = checkPullReply (reason, tree, reply, statusText);

    if (checked == ApiResultCode::ImageRejected)
    {
        land (
            [this]
            {
                stopTimer();
                qrImageComponent.setVisible (false);
                startScanCycle();
            });
        return;
    }

    if (checked != ApiResultCode::Success)
    {
        land ([this] { backButton.setEnabled (true); });
        return;
    }

    if (applyPullReply (reason, tree, reply, statusText) != ApiResultCode::Success
        || downloadHrtfFile (reason, tree, progress.target(), statusText) != ApiResultCode::Success)
        return;

    // Asked on the message thread, which owns the tree, and only after the download has succeeded.
    // A negative index means there is no HRTF to select.
    const auto newest = callOnMessageThread<int> ([this] { return getNewestHrtfIndex (tree); });

    if (! newest.has_value() || *newest < 0)
        return;

    selectUserHrtf (tree, *newest);
    land ([this] { changeViewState (tree, ftuiFinishView); });
}

// Reached when the wait runs out, when the user chooses the generic HRTF, and when a start-up
// resumes the page. A registration already running wins, and this call then changes nothing.
void FTUIQRViewCon::startGenericOnboarding()
{
    if (registrationRunning)
        return;

    tree.setProperty (Keys::UsingGenericHRTF, true, nullptr);
    showGenericState();

    registrationRunning = true;
    // The new number silences the QR downloads and polls of the scan page. It must come after the
    // guard above, because renewing it during a pull would cut off that pull's own messages.
    const auto cycle = cycleRequests.begin();
    currentCycle = cycle;

    const auto started = startWebWorker (
        [this, safe = juce::Component::SafePointer<FTUIQRViewCon> (this), cycle]
        {
            runPersonalPull (PullReason::NewUserGeneric, true, cycle);

            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe != nullptr)
                        safe->registrationRunning = false;
                });
        });

    if (! started)
    {
        registrationRunning = false;
        backButton.setEnabled (true);
    }
}

// Turns the scan page into the progress page of a personal pull. The flag is cleared here because
// an earlier generic onboarding may have left it set.
void FTUIQRViewCon::showCreatingState()
{
    tree.setProperty (Keys::UsingGenericHRTF, false, nullptr);
    headlineLabel.setText (localise ("FQ_HEADLINE_LABEL_IN_PROGRESS"), juce::dontSendNotification);
    infoTextEditor.setText (localise ("FQ_STR_INFO_IN_PROGRESS"), false);
    infoTextEditor2.setText (localise ("FQ_STR_INFO_IN_PROGRESS2"), false);

    for (auto* component : std::initializer_list<juce::Component*> {
             &doneButton, &qrImageComponent, &submitEarInfoButton, &submitEarInfoLTextEditor, &useGenericButton })
        component->setVisible (false);

    showProgressOnly();
}

void FTUIQRViewCon::showGenericState()
{
    headlineLabel.setText (localise ("FQ_HEADLINE_LABEL_IN_PROGRESS_GENERIC"), juce::dontSendNotification);

    for (auto* component : std::initializer_list<juce::Component*> { &infoTextEditor, &infoTextEditor2, &doneButton,
                                                                      &qrImageComponent, &submitEarInfoButton,
                                                                      &submitEarInfoLTextEditor, &useGenericButton })
        component->setVisible (false);

    showProgressOnly();
    tree.setProperty (Keys::ShowHomeViewTutorial, true, nullptr);
}

// Back is disabled so that the page is not left in the middle of a registration; the paths that
// end without a change of view have to enable it again.
void FTUIQRViewCon::showProgressOnly()
{
    if (gifComponent != nullptr)
        gifComponent->setVisible (false);

    backButton.setEnabled (false);
    statusTextEditor.setVisible (true);
    downloadProgressBar.setVisible (true);
    progress.follow (true);
}

// In the setup Back leads to the welcome page and records it as the place to resume from; a retake
// returns to the page it came from. The cycle is stopped first, so a late result cannot change the
// view again.
void FTUIQRViewCon::goBack()
{
    const int previous = tree.getProperty (Keys::PrevViewState, noView);
    stopScanCycle();

    if (setupMode)
    {
        changeViewState (tree, ftuiWelcomeView);
        tree.setProperty (Keys::StartingFromWelcome, true, nullptr);
        tree.setProperty (Keys::LastActiveViewState, "FTUI_WELCOME", nullptr);
    }
    else
    {
        changeViewState (tree, previous);
    }
}

void FTUIQRViewCon::nextPressed()
{
    // The poll answers on the message thread: the prompt to use the phone
    // follows only when it found nothing new.
    pollForNewHrtfRequest (true);
}

void FTUIQRViewCon::showMobileInfoAlert()
{
    // pollLanded opens this alert only while mobileInfoShown is clear, so repeated presses of Next
    // do not stack up alerts. Closing it clears the flag.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle (localise ("WARN_FQ_EAR_SUBMISSION_INFO_TITLE"))
                                      .withMessage (localise ("WARN_FQ_EAR_SUBMISSION_INFO_MESSAGE"))
                                      .withButton (localise ("WARN_STEREO_OK_BUTTON")),
                                  [safe = juce::Component::SafePointer<FTUIQRViewCon> (this)] (int)
                                  {
                                      if (safe != nullptr)
                                          safe->mobileInfoShown = false;
                                  });
}

void FTUIQRViewCon::confirmGenericChoice()
{
    // Allocated with new because enterModalState, given true as its last argument, deletes the
    // window when it is dismissed.
    auto* alert = new juce::AlertWindow (localise ("WARN_GENERIC_HRTF_TITLE"), localise ("WARN_GENERIC_HRTF_MESSAGE"),
                                         juce::MessageBoxIconType::NoIcon);
    alert->addButton (localise ("WARN_GENERIC_HRTF_EXIT_BUTTON"), 0);
    alert->addButton (localise ("WARN_GENERIC_HRTF_CONFIRM_BUTTON"), 1);
    markPrimaryAlertButton (alert, localise ("WARN_GENERIC_HRTF_EXIT_BUTTON"));
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [safe = juce::Component::SafePointer<FTUIQRViewCon> (this)] (int result)
                                {
                                    if (safe == nullptr || result != 1)
                                        return;

                                    // The question stays open while the timer runs on, so a photo
                                    // may have been found in the meantime. The pull for that photo
                                    // then goes on, and the generic choice is ignored.
                                    safe->stopTimer();

                                    if (! safe->pullWorkerStarted)
                                        safe->startGenericOnboarding();
                                }),
                            true);
}

void FTUIQRViewCon::openInstructionVideo()
{
    // The link comes from the QR reply and is empty until that has landed, or if it named no
    // video; the tutorial page on the web host is opened instead.
    openExternalUrl (videoUrl.isNotEmpty() ? videoUrl : "https://" + getWebHost (tree) + "/ear-photo-tutorial");
}

} // namespace ambiro
