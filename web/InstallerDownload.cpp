/*
 * Downloads an installer from the service's own origin into a temporary file, verifies its
 * detached signature and starts it as a separate process. downloadAndLaunchInstaller drives the
 * sequence: it settles the address, gets a path from downloadInstaller, and passes that path to
 * launchInstaller. The installer and its signature are tied together only by name, path and path +
 * ".sig", so both must be written, found and removed as a pair. An empty path stands for failure
 * throughout, and the progress value and cancel flag are atomics shared with other threads.
 */
#include "web/InstallerDownload.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "platform/ExternalUrl.h"
#include "web/HrtfDownload.h"
#include "web/HttpTransport.h"
#include "web/ServiceSettings.h"
#include "web/WebWorkers.h"

#include <sodium.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace ambiro
{
namespace
{
// Ample for what decodeSignature accepts: 64 raw bytes or fewer than 200 characters of base64.
constexpr juce::int64 maximumSignatureBytes = 4096;

/** Writes everything to the descriptor; false on any failure. */
bool writeAll (int fd, const char* data, size_t size)
{
    // write() may take fewer bytes than offered, so the loop continues from where it stopped: 1000
    // bytes with 600 written leaves 400 to go, starting 600 further on.
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        // Zero counts as failure too, since a write without progress would repeat forever. The
        // test also keeps -1 away from the cast to size_t below.
        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** A new private file in the data folder, created exclusively (a name that
    exists is never reused or followed).
*/
int createExclusiveTempFile (const juce::String& ending, juce::File& file)
{
    const auto folder = AppPaths::getDataFolder();

    for (int attempt = 0; attempt < 16; ++attempt)
    {
        // The unsigned cast keeps the name to eight digits at most; a negative int widened
        // straight to int64 would print as sixteen.
        const auto value = (juce::uint32) juce::Random::getSystemRandom().nextInt();
        file = folder.getChildFile ("temp_" + juce::String::toHexString ((juce::int64) value) + ending);

        // Mode 0600 leaves out the execute bit, which launchInstaller adds only after the
        // signature has verified.
        const auto fd
            = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        // Only a name already taken is worth another random try. Any other error would come back
        // each time, so its negative descriptor is returned at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

/** One streamed transfer into the descriptor (emptied first). */
HttpResponse streamInto (int fd, const juce::String& url, const std::atomic<bool>* cancel,
                         std::function<void (juce::int64, juce::int64)> progress,
                         std::function<bool (int, juce::int64)> acceptHeaders)
{
    ::ftruncate (fd, 0);
    ::lseek (fd, 0, SEEK_SET);

    HttpRequest request;
    request.url = url;
    request.maximumBytes = maximumInstallerBytes;
    request.totalTimeoutMs = 3600000;
    request.cancel = cancel;
    request.progress = std::move (progress);
    request.acceptHeaders = std::move (acceptHeaders);
    // A false from the sink reports that a piece could not be stored, for example on a full disk.
    request.sink = [fd] (const char* data, size_t size) { return writeAll (fd, data, size); };
    return performHttpRequest (request);
}

// Decides whether a transfer counts as delivered. With an announced length the count must match
// exactly, so 999 of 1000 bytes fails. Without one, needsLength decides: the first road refuses
// such a reply, while the second road and the signature accept it.
bool isWhole (const HttpResponse& response, bool needsLength)
{
    return response.isComplete() && response.isSuccess() && response.received > 0
           && (response.announcedLength > 0 ? response.received == response.announcedLength : ! needsLength);
}

bool ensureSodium()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure. The static
    // keeps the first answer for the whole process.
    static const auto ready = sodium_init() >= 0;
    return ready;
}

// Gives exactly 64 bytes or an empty block, so the caller needs only a size check. A 64-byte input
// is taken as raw; everything else is read as text.
juce::MemoryBlock decodeSignature (const juce::MemoryBlock& signature)
{
    if (signature.getSize() == crypto_sign_BYTES)
        return signature;

    const auto text = signature.toString().trim();
    unsigned char decoded[crypto_sign_BYTES];
    size_t length = 0;

    // 64 bytes make 88 base64 characters. Longer data overflows the exact-size buffer and fails in
    // the decoder, shorter data is caught by the length test, and trailing characters fail because
    // no end pointer is given.
    if (text.length() < 200
        && sodium_base642bin (decoded, sizeof (decoded), text.toRawUTF8(), (size_t) text.getNumBytesAsUTF8(), nullptr,
                              &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
               == 0
        && length == crypto_sign_BYTES)
        return juce::MemoryBlock (decoded, sizeof (decoded));

    return {};
}

void removeDownload (const juce::String& path)
{
    if (path.isEmpty())
        return;

    juce::File (path).deleteFile();
    juce::File (path + ".sig").deleteFile();
}
} // namespace

//==============================================================================
DownloadTimer::~DownloadTimer()
{
    stopTimer();
}

void DownloadTimer::timerCallback()
{
    // With a limit of 45, ticks 1 to 45 move the count from 0 to 45, and the next one falls
    // through to raise the flag.
    if (tickCount.load() < tickLimit)
    {
        ++tickCount;
        return;
    }

    stopTimer();
    timedOut = true;
    tickCount = 0;
}

void DownloadTimer::restart()
{
    stopTimer();
    // The flag has to be down before a download begins, because one left raised from an earlier
    // timeout would cancel the new transfer at once.
    timedOut = false;
    tickCount = 0;
    startTimer (1000);
}

DownloadTimer& getDownloadTimer()
{
    static DownloadTimer timer;
    return timer;
}

//==============================================================================
void downloadFileWithRetry (const juce::String& address, const juce::String& targetPath,
                            const std::atomic<bool>* cancel)
{
    // There is no O_EXCL here because the target normally exists already from the first road.
    // O_NOFOLLOW still refuses a symbolic link in its place.
    const auto fd = ::open (targetPath.toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return;

    auto done = false;

    for (int attempt = 0; attempt < 2 && ! done; ++attempt)
    {
        // This road passes no progress function, so the caller's progress value stands still while
        // it runs.
        done = isWhole (streamInto (fd, address, cancel, nullptr, nullptr), false);

        if (! done && ! sleepUnlessAborted (1000, cancel))
            break;
    }

    ::close (fd);

    // Only a whole file stays: the caller tests for it.
    if (! done)
        juce::File (targetPath).deleteFile();
}

juce::String downloadInstaller (juce::String& address, std::atomic<double>& progress, const std::atomic<bool>& cancel,
                                const juce::String& ending, std::function<void (int percent)> percentCallback)
{
    address = upgradeToHttps (address, false, getWebServiceSettings().allowInsecureLoopback);
    progress = 0.0;

    juce::File target;
    const auto fd = createExclusiveTempFile (ending, target);

    if (fd < 0)
        return {};

    auto report = [&progress, percentCallback] (juce::int64 received, juce::int64 announced)
    {
        // The helper takes the total and the remainder: 50 of 200 bytes received is passed as
        // (200, 150). The percent below is cut, not rounded, so 0.999 gives 99.
        const auto fraction = computeDownloadProgress (announced, announced - received);
        progress = fraction;

        if (percentCallback)
            percentCallback ((int) (fraction * 100.0));
    };

    // The first road needs the announced length; a reply without one is left
    // at its headers for the second road.
    HttpResponse response;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        response = streamInto (fd, address, &cancel, report,
                               [] (int status, juce::int64 announced)
                               { return status >= 200 && status < 300 && announced > 0; });

        // Only silence is tried again here. A reply with an error status or without a length ends
        // the loop and leaves the work to the second road.
        if (response.hasReply() || ! sleepUnlessAborted (1000, &cancel))
            break;
    }

    ::close (fd);
    const auto path = target.getFullPathName();

    if (! isWhole (response, true) && ! cancel.load() && ! isWebWorkAborted())
        downloadFileWithRetry (address, path, &cancel);

    // The second road reports failure by deleting the file, so its existence is the result. The
    // flags are read again because they may have risen during the transfer, which can leave a
    // partial file to remove.
    if (cancel.load() || isWebWorkAborted() || ! target.existsAsFile() || target.getSize() == 0)
    {
        progress = 0.0;
        removeDownload (path);
        return {};
    }

    // The detached signature travels beside the installer.
    HttpRequest signatureRequest;
    signatureRequest.url = address + ".sig";
    signatureRequest.maximumBytes = maximumSignatureBytes;
    signatureRequest.cancel = &cancel;
    const auto signature = performHttpRequest (signatureRequest);

    // A missing signature does not fail the download: the path is still returned, and
    // launchInstaller then refuses it for want of a ".sig" file.
    if (isWhole (signature, false))
        AppPaths::writeFileAtomically (juce::File (path + ".sig"), signature.body.data(), signature.body.size());

    progress = 1.0;

    if (percentCallback)
        percentCallback (100);

    return path;
}

// Key and signature are checked before the file is read, because the Ed25519 call needs the whole
// installer in one memory block, which can be up to 512 MiB.
bool verifyInstallerSignature (const juce::File& file, const juce::MemoryBlock& signature,
                               const juce::String& publicKeyHex)
{
    if (! ensureSodium())
        return false;

    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLength = 0;
    const auto hex = publicKeyHex.trim();

    if (hex.length() != 2 * crypto_sign_PUBLICKEYBYTES
        || sodium_hex2bin (key, sizeof (key), hex.toRawUTF8(), (size_t) hex.length(), nullptr, &keyLength, nullptr) != 0
        || keyLength != sizeof (key))
        return false;

    const auto decoded = decodeSignature (signature);

    if (decoded.getSize() != crypto_sign_BYTES || ! file.existsAsFile() || file.getSize() > maximumInstallerBytes)
        return false;

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return false;

    return crypto_sign_verify_detached (static_cast<const unsigned char*> (decoded.getData()),
                                        static_cast<const unsigned char*> (content.getData()), content.getSize(), key)
           == 0;
}

bool launchInstaller (const juce::String& path)
{
    const auto key = getWebServiceSettings().installerPublicKey;

    if (key.isEmpty())
    {
        writeLogLine ("Installer", "no installer key is configured, so no installer is ever started");
        return false;
    }

    const juce::File file (path);
    juce::MemoryBlock signature;

    // The chain stops at the first failure, so verification runs only once the signature has been
    // loaded.
    if (! juce::File::isAbsolutePath (path) || ! file.existsAsFile()
        || ! juce::File (path + ".sig").loadFileAsData (signature) || ! verifyInstallerSignature (file, signature, key))
    {
        writeLogLine ("Installer", "the downloaded installer is not signed with the configured key; not started");
        return false;
    }

    if (::chmod (path.toRawUTF8(), 0700) != 0)
        return false;

    // argv needs writable, null-terminated strings, so these locals must live until the spawn call
    // returns.
    auto program = path.toStdString();
    std::string silent ("/SILENT"), noRestart ("/NORESTART");
    char* argv[] = { program.data(), silent.data(), noRestart.data(), nullptr };

    // Its own session, so that it outlives the program it replaces; never through a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so only 0 means success.
    const auto started = ::posix_spawn (&pid, program.c_str(), nullptr, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy (&attributes);

    writeLogLine ("Installer",
                  started ? "started the verified installer" : "the verified installer could not be started");
    return started;
}

juce::String normaliseInstallerAddress (juce::String address)
{
    if (! address.substring (0, 4).equalsIgnoreCase ("http"))
        address = "https://" + address;

    return upgradeToHttps (address, false, getWebServiceSettings().allowInsecureLoopback);
}

InstallerUpdateOutcome downloadAndLaunchInstaller (juce::String address, std::atomic<double>& progress,
                                                   const std::atomic<bool>& cancel,
                                                   std::function<void (int percent)> percentCallback,
                                                   std::function<bool (const juce::String& url)> openBrowser,
                                                   const std::atomic<bool>* abort)
{
    const auto aborted = [abort] { return abort != nullptr && abort->load(); };

    // An installer comes only from the service itself.
    const auto settings = getWebServiceSettings();
    // The address gets its scheme before the comparison, because the origin includes it.
    address = normaliseInstallerAddress (address);
    const auto fromService = getWebOrigin (address) == getWebOrigin (settings.baseUrl);

    if (! fromService)
        writeLogLine ("Installer", "refused an installer address that is not on the service's host");

    const auto path = fromService ? downloadInstaller (address, progress, cancel, ".run", std::move (percentCallback))
                                  : juce::String();

    if (! cancel.load() && ! aborted() && path.isNotEmpty() && launchInstaller (path))
        return InstallerUpdateOutcome::launched;

    // A launched installer keeps its file, since the new process runs from it. Every other ending
    // comes through here; for a refused address the path is empty and nothing is deleted.
    removeDownload (path);

    if (cancel.load() || aborted())
        return InstallerUpdateOutcome::cancelled;

    // The user can still fetch the installer by hand.
    if (openBrowser)
        openBrowser (address);
    else
        openExternalUrl (address);

    return InstallerUpdateOutcome::failed;
}

} // namespace ambiro
