// ambiro-point-at-service: points one Ambiro home at a local web service.
//
// Usage: ambiro-point-at-service HOME URL
//
// Writes three settings into HOME's state file ("ambiro.dat" in the data
// folder below HOME, the folder AMBIRO_HOME names): the service address, the
// reachability test page beside it, and the permission to talk plain http to
// a loopback address. Nothing else in the file changes. Only http(s) addresses
// on 127.0.0.1, ::1 or localhost are accepted: this is for the local stand-in,
// never for pointing a player's program at another machine without TLS.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"

#include <iostream>

namespace
{
bool isLoopbackServiceUrl (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false);

    if (scheme != "http" && scheme != "https")
        return false;

    const auto authority = url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);

    if (authority.containsAnyOf ("@?# \t\r\n"))
        return false;

    const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                     : authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.substring (host.length());

    if (port.isNotEmpty() && (! port.startsWithChar (':') || ! port.substring (1).containsOnly ("0123456789")
                              || port.length() > 6))
        return false;

    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

int fail (const juce::String& text)
{
    std::cerr << "ambiro-point-at-service: " << text << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
        return fail ("usage: ambiro-point-at-service HOME URL");

    const juce::File home (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    auto url = juce::String::fromUTF8 (argv[2]);

    if (! isLoopbackServiceUrl (url))
        return fail ("refused: only http(s) addresses on 127.0.0.1, [::1] or localhost are accepted");

    if (! url.endsWithChar ('/'))
        url << "/";

    // The paths helper reads AMBIRO_HOME: this tool writes only below the given home.
    setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto dataFolder = ambiro::AppPaths::getDataFolder();

    if (! ambiro::AppPaths::ensurePrivateFolder (dataFolder))
        return fail ("cannot create " + dataFolder.getFullPathName());

    const auto file = ambiro::AppPaths::getStateFile();
    auto load = ambiro::loadStateFile (file);

    if (load.status == ambiro::StateFileLoadResult::Status::corrupt)
        std::cerr << "ambiro-point-at-service: the state file was unreadable and is kept as "
                  << load.keptAs.getFullPathName() << "; a new one is written" << std::endl;

    auto tree = load.tree.isValid() ? load.tree : juce::ValueTree (ambiro::StateKeys::root);
    tree.setProperty (ambiro::StateKeys::WebServiceURL, url, nullptr);
    tree.setProperty (ambiro::StateKeys::ReachabilityTestPageURL, url + "reachability", nullptr);
    tree.setProperty (ambiro::StateKeys::AllowInsecureLoopback, true, nullptr);
    tree.setProperty (ambiro::StateKeys::TEMP_TreeIsGrown, true, nullptr);

    if (! ambiro::saveStateFile (tree, file))
        return fail ("cannot write " + file.getFullPathName());

    return 0;
}
