#pragma once

#include "web/ApiTypes.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The value record from which every web-API request is built.

    A fresh record holds the service address and client key of the settings,
    the fixed product, device and system fields, and has every request section
    switched off; callers fill in the user and switch on the sections they
    want. It is copied freely and may be built on any thread.
*/
struct ApiClientConfig
{
    ApiClientConfig();

    /** Sets `userLanguage` from the state tree's `UILanguage`: "ja" for 2, else "en". */
    void setLanguageFromSettings (const juce::ValueTree& state);

    juce::String baseUrl;
    juce::String clientKey;
    juce::String clientName;
    juce::String userId;
    juce::String deviceId;
    juce::String cpuModel;
    juce::String cpuVendor;
    juce::String osName;
    juce::String deviceType;
    juce::String userRegion;
    juce::String authKey;
    juce::String otp;
    juce::String productName;
    juce::String productVersion;
    juce::String currentAmbiroId;
    juce::String currentHrtfId;
    juce::String currentImgId;
    juce::String resolution;
    juce::String userLanguage;
    juce::String onboardUserId;
    juce::String onboardSessionId;
    juce::String currentGenericHrtfId;
    juce::String pullReason;

    bool softwareUpdateCheck = false;
    bool ambiroUpdateCheck = false;
    bool clientLocalSelection = false;
    bool userHrtfInfoFetch = false;
    bool inAppMessagesFetch = false;
    bool sendGenericHrtf = false;
    bool genericHrtfUpdateCheck = false;
};

} // namespace ambiro
