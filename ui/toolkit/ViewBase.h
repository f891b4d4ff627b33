#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace ambiro
{

/** Base of every screen view. A view re-reads its texts from the current
    translation table when asked, and says which size it wants to be shown at.
*/
class ViewBase : public juce::Component
{
public:
    ~ViewBase() override = default;

    /** Reads every label, button text and tooltip again from the current table. */
    virtual void updateLocalisedTexts() = 0;

    /** A rectangle at (0, 0) of the wanted size; an empty one keeps the current size. */
    virtual juce::Rectangle<int> getPreferredBounds() const = 0;
};

/** The main component's views, by `ViewId`. */
using ViewMap = std::map<int, std::unique_ptr<ViewBase>>;

} // namespace ambiro
