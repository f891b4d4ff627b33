#pragma once

#include "ui/setup/SetupPageFrame.h"
#include "ui/setup/SetupServices.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** What the skin's two entry pages of the first-time setup (the address on
    the welcome page, the PIN) share: the page's controller with the skin's
    view base, the setup page's size and background, and the size their entry
    field takes. Message thread only.
*/
template <typename Controller>
class QuenorSetupEntryPage
    : public Controller
    , public QuenorViewBase
{
public:
    QuenorSetupEntryPage (juce::ValueTree tree, SetupServices services)
        : Controller (std::move (tree), std::move (services))
    {
    }

    juce::Rectangle<int> getPreferredBounds() const override { return getSetupPageBounds(); }

    void paint (juce::Graphics& g) override { paintSetupPage (g, this->getLocalBounds()); }

protected:
    /** The entry field's size, as the search field takes it. */
    const int entrySizeArgument = 40;
};

} // namespace ambiro
