#pragma once

#include "ui/toolkit/NotificationRibbons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace ambiro
{

/** The base of every screen view. It gives each screen the same frame: its
    own close and minimise buttons (the main window has no title bar), a Sonar
    button, the internal notification ribbon bound to the state tree, a logo
    button (drawn by the derived view's look), and window dragging from any
    free area. Derived views place the ribbon, the Sonar button and the logo,
    supply their texts and the size they want.

    The embedded browser is not part of the base: only the views that show web
    pages own one.

    Message thread only; the ribbon takes key changes from any thread.
*/
class ViewBase : public juce::Component
{
public:
    explicit ViewBase (juce::ValueTree tree);
    ~ViewBase() override;

    /** Reads every label, button text and tooltip again from the current table. */
    virtual void updateLocalisedTexts() = 0;

    /** A rectangle at (0, 0) of the wanted size; a width or height of 0 or less
        keeps the current size.
    */
    virtual juce::Rectangle<int> getPreferredBounds() const = 0;

    void resized() override;

    /** A press, drag or release on a free area goes to the main window, which moves. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Makes the editor a passive display: read-only, multi-line with word
        wrap, no pop-up menu, no clicks, no caret.
    */
    static void setUpReadOnlyTextEditor (juce::TextEditor& editor);

    /** The web store's checkout page for the current user: the store host
        (the setting StoreHost) with "/pages/direct-checkout", the product and
        client, then "&email=" and the user's id, escaped (empty without a user).
    */
    juce::String getCheckoutUrl() const;

    juce::TextButton closeWindowButton { "closeWindowButton" };
    juce::TextButton minimizeWindowButton { "minimizeWindowButton" };
    juce::TextButton sonarTextButton { "sonarTextButton" };

    /** The side of the square that the Sonar screen asks for. */
    int sonarSide = 175;

    /** JUCE applies the desktop's scale on Linux itself: our own factor is 1. */
    double displayScale = 1.0;

    juce::ValueTree tree;
    NotificationRibbonInternal notificationRibbonInternal { "notificationRibbonInternal" };
    juce::TextButton logoButton { "logoButton" };

protected:
    void closeClicked();
    void minimiseClicked();
    void sonarClicked();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewBase)
};

/** The main component's views, by `ViewId`, in ascending order. */
using ViewMap = std::map<int, std::unique_ptr<ViewBase>>;

} // namespace ambiro
