#pragma once

#include "ui/toolkit/ViewBase.h"

namespace ambiro
{

/** The last page of the first-time setup: the profile is ready. Layout view:
    the components and their texts. Message thread only.
*/
class FTUIFinishView : public ViewBase
{
public:
    explicit FTUIFinishView (juce::ValueTree tree);

    void updateLocalisedTexts() override;

    juce::Label headlineLabel { "headlineLabel" }, infoLabel { "infoLabel" };
    juce::TextButton finishButton { "finishButton" };
    juce::Label userLabel { "userLabel" }, currentUserLabel { "currentUserLabel" };
};

/** The finish page's behaviour: the signed-in address. Message thread only. */
class FTUIFinishViewCon : public FTUIFinishView
{
public:
    explicit FTUIFinishViewCon (juce::ValueTree tree);

    void visibilityChanged() override;
};

} // namespace ambiro
