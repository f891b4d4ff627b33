#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** Where the web service is and how the client may reach it.

    The values are settings: saved keys of the state file that only an
    administrator or a test writes (nobody enters them in the interface), with
    built-in defaults. The client reads them on worker threads, so they are
    kept as a snapshot that is published on the message thread and read under
    a lock from anywhere.
*/
struct WebServiceSettings
{
    /** The service's base address: https, a host and a final "/". */
    juce::String baseUrl;

    /** The client key sent with every request. Never logged. */
    juce::String clientKey;

    /** Allows plain http to a loopback address (127.0.0.0/8, ::1, localhost).
        Off by default; the tests' loopback server needs it.
    */
    bool allowInsecureLoopback = false;

    /** The Ed25519 public key (64 hexadecimal digits) that a downloaded
        installer's signature must verify against. Empty by default, and with
        no key no installer is ever run.
    */
    juce::String installerPublicKey;
};

namespace WebServiceDefaults
{
inline constexpr const char* baseUrl = "https://api.ambiro.com/";
inline constexpr const char* clientKey = "5f2b9c0e7d4a4e1f8c3b6a9d0e2f4c71";
} // namespace WebServiceDefaults

/** The settings in use. Any thread. */
WebServiceSettings getWebServiceSettings();

/** Replaces the settings in use. Any thread (tests call it directly). */
void setWebServiceSettings (WebServiceSettings settings);

/** The settings from a loaded state file, defaults for what it lacks. A base
    address that is neither https nor plain http to this machine is refused
    (logged) and the default is used.
*/
WebServiceSettings readWebServiceSettings (const juce::ValueTree& loaded);

/** At start-up: publishes the settings of the loaded state file and copies the
    keys the file holds into the state tree, so that they are saved again. Keys
    the file lacks stay out of the tree, so a later default reaches users who
    never set them. Message thread.
*/
void applyWebServiceSettings (juce::ValueTree state, const juce::ValueTree& loaded);

} // namespace ambiro
