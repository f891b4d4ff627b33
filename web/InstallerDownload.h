#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ambiro
{

/** Bounds an installer download in time: counts one-second ticks and raises
    `timedOut` once `tickLimit` have passed (the 46th tick after start), then
    stops. `timedOut` is the download's cancel flag. Ticks run on the message
    thread; the flag is read anywhere.
*/
class DownloadTimer final : public juce::Timer
{
public:
    ~DownloadTimer() override;

    void timerCallback() override;

    /** Clears the flag and the count and starts counting from now. Message thread. */
    void restart();

    const int tickLimit = 45;
    std::atomic<bool> timedOut { false };
    std::atomic<int> tickCount { 0 };
};

/** The process-wide download timer. */
DownloadTimer& getDownloadTimer();

/** The largest installer the client downloads. */
inline constexpr juce::int64 maximumInstallerBytes = 512 * 1024 * 1024;

/** Downloads an address into a new private file of the data folder named
    "temp_" + a random hexadecimal number + the ending, created exclusively,
    together with its detached signature (the address + ".sig", kept beside
    the file as the file's name + ".sig").

    An address beginning "http://" is fetched over https, and the caller's
    text is changed to that form. The progress value follows the transfer and
    the callback is told whole percents about every 100 ms; both end at 0 on
    failure and 1.0 (100) on success. A transfer that does not deliver its
    announced length is tried again (twice, a second apart) without needing a
    length. Raising the cancel flag ends it. Returns the file's full path, or
    an empty text on failure or cancellation (no file is left behind then).
    Blocks; worker threads only.
*/
juce::String downloadInstaller (juce::String& address, std::atomic<double>& progress, const std::atomic<bool>& cancel,
                                const juce::String& ending, std::function<void (int percent)> percentCallback);

/** The second road of downloadInstaller: up to two attempts a second apart to
    stream the address into the existing target file (emptied first). The
    caller checks the file afterwards. Blocks; worker threads only.
*/
void downloadFileWithRetry (const juce::String& address, const juce::String& targetPath,
                            const std::atomic<bool>* cancel = nullptr);

/** True when the file's detached Ed25519 signature (64 bytes, raw or in
    base64) verifies against the public key (64 hexadecimal digits). False for
    an empty or malformed key or signature.
*/
bool verifyInstallerSignature (const juce::File& file, const juce::MemoryBlock& signature,
                               const juce::String& publicKeyHex);

/** Starts a downloaded installer, never waiting for it: only when the
    configured public key is set and the signature file beside it ("<path>.sig")
    verifies. The file is then made executable and started directly with the
    arguments "/SILENT" and "/NORESTART" (no shell). True when it was started.
*/
bool launchInstaller (const juce::String& path);

/** The address an installer update fetches: "https://" in front when it does
    not begin with "http", and https in place of plain http (loopback aside,
    where the settings allow it).
*/
juce::String normaliseInstallerAddress (juce::String address);

/** How an installer update ended. */
enum class InstallerUpdateOutcome
{
    launched, // the installer runs; the caller quits the program
    failed,   // nothing was started; the download page was opened in the browser
    cancelled // the cancel flag was raised: nothing started, nothing opened
};

/** The whole installer update: the address (given "https://" in front when
    it does not begin with "http"), which must be on the service's own scheme,
    host and port, downloadInstaller, launchInstaller, and on failure the
    download page in the browser (openExternalUrl unless another opener is
    given). The abort flag (when given) means the user left: once it is
    raised nothing is started or opened and the download is removed,
    whatever it gave (raise the cancel flag as well to end the transfer).
    Blocks; worker threads only.
*/
InstallerUpdateOutcome downloadAndLaunchInstaller (juce::String address, std::atomic<double>& progress,
                                                   const std::atomic<bool>& cancel,
                                                   std::function<void (int percent)> percentCallback,
                                                   std::function<bool (const juce::String& url)> openBrowser = nullptr,
                                                   const std::atomic<bool>* abort = nullptr);

} // namespace ambiro
