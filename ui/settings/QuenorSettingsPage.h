#pragma once

#include "ui/toolkit/QuenorSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** What the skin's plain settings pages (general, audio, accessibility)
    share: the page's controller with the skin's view base and the page's
    620 x 617 size. Message thread only.
*/
template <typename Controller>
class QuenorSettingsPage
    : public Controller
    , public QuenorViewBase
{
public:
    QuenorSettingsPage (juce::ValueTree tree, typename Controller::Services services)
        : Controller (std::move (tree), std::move (services))
    {
    }

    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 620, 617 }; }
};

} // namespace ambiro
