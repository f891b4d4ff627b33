/*
 * Gives the optional hooks do-nothing defaults, so a skin overrides only what it needs.
 */
#include "ui/toolkit/DriverSkin.h"

namespace ambiro
{

DriverSkin::~DriverSkin() = default;

void DriverSkin::loadResources (HeadsetDatabase&, juce::ValueTree) { }

juce::LookAndFeel* DriverSkin::getAlertWindowLookAndFeel (juce::ValueTree)
{
    return nullptr;
}

} // namespace ambiro
