#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ambiro
{

/** What both ribbons share: the close cross, the warning icon, the fonts that
    follow UILanguage, and the hand-over of key changes to the message thread.
*/
namespace RibbonParts
{
/** Two diagonal strokes 0.15 thick; black, white under the mouse, grey when pressed. */
class CloseButton final : public juce::ShapeButton
{
public:
    CloseButton();
};

/** The warning triangle (20 x 17, filled black), parsed from the embedded SVG. */
std::unique_ptr<juce::Drawable> createWarningIcon();

/** The ribbons' text font: the skin's medium face in the tree's language, so
    Japanese notices draw. Height 14.
*/
juce::Font getRibbonFont (const juce::ValueTree& tree);

/** The look of both ribbons: the colours their keys set and the fonts (in
    the language of the ribbon's tree). Asking for the label font also gives
    the label the header text colour. The two ribbons differ only in how their
    button is drawn.
*/
class RibbonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    enum class ButtonShape
    {
        /** A pill that brightens under the mouse and when pressed (the home ribbon). */
        pill,
        /** A square-cornered outlined button that darkens when pressed (the internal ribbon). */
        outlined,
    };

    RibbonLookAndFeel (const juce::ValueTree& tree, ButtonShape shape);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Sets the button text colour (and the outline of an outlined button). */
    void setButtonTextColour (juce::Colour colour);

    juce::Colour backgroundColour { juce::Colours::white }, headerTextColour { juce::Colours::hotpink },
        buttonFillColour { juce::Colours::aliceblue }, buttonTextColour { juce::Colours::black },
        buttonOutlineColour { juce::Colours::black };

    /** Fonts an owner set in place of the ribbon font, if any. */
    std::optional<juce::Font> labelFont, buttonFont;

private:
    const juce::ValueTree& tree;
    const ButtonShape shape;
};

/** What both ribbons are: a component that follows keys of its tree (key
    changes made on the message thread apply at once, changes written on
    another thread are posted to it) and that moves its window when its free
    area is dragged. Message thread only, but for the listener callback.
*/
class RibbonComponent
    : public juce::Component
    , public juce::ValueTree::Listener
{
public:
    using CloseButton = RibbonParts::CloseButton;

    ~RibbonComponent() override;

    /** Applies one key's value now; keys the ribbon does not watch are ignored.
        Message thread only (valueTreePropertyChanged brings other threads' here).
    */
    virtual void applyKey (const juce::Identifier& key, const juce::var& value) = 0;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    RibbonLookAndFeel& getRibbonLookAndFeel() noexcept { return lnf; }

    juce::ValueTree tree;

protected:
    RibbonComponent (const juce::String& componentName, RibbonLookAndFeel::ButtonShape shape);

    RibbonLookAndFeel lnf;
    const std::unique_ptr<juce::Drawable> warningIcon;

private:
    const juce::Component::SafePointer<RibbonComponent> self { this };
};
} // namespace RibbonParts

//==============================================================================
/** The home screen's ribbon: the notice that the web service's status check
    asked for, with one pill action button that opens the update page.

    Driven by the TEMP_ribbon* keys. The owner sets `tree`, registers the ribbon
    as its listener and calls primeFromTree. Threads as for RibbonComponent.
*/
class NotificationRibbon final : public RibbonParts::RibbonComponent
{
public:
    explicit NotificationRibbon (const juce::String& componentName);

    /** Applies the current value of every key the ribbon holds; the ribbon
        stays hidden while the tree has no show key.
    */
    void primeFromTree();

    void applyKey (const juce::Identifier& key, const juce::var& value) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    CloseButton closeButton;
    juce::TextButton actionButton { {}, {} };
    juce::Label ribbonLabel;

    float iconSize = 20.0f;
    float iconX = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationRibbon)
};

//==============================================================================
/** The ribbon in every screen view: notices that the program raises itself
    (a camera error, no audio on the virtual device, a profile update). It
    follows the TEMP_internalRibbon* keys; the skin writes their content for
    the three notification kinds.

    Its own area lets clicks through to the view beneath; its buttons take
    them; its button is square-cornered and outlined. Threads as for
    RibbonComponent.
*/
class NotificationRibbonInternal final : public RibbonParts::RibbonComponent
{
public:
    explicit NotificationRibbonInternal (const juce::String& componentName);

    /** Applies the current value of every key the ribbon watches: first the
        flags that say which parts show (so that a button text finds its
        button), then colours and texts, the show key last.
    */
    void primeFromTree();

    void applyKey (const juce::Identifier& key, const juce::var& value) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::TextButton urlButton { {}, {} }, changeViewStateButton { {}, {} };
    CloseButton closeButton;
    juce::Label ribbonLabel;

    float cornerRadius = 10.0f;
    float opacity = 1.0f;
    bool alertIconShown = false;
    bool urlButtonShown = false;
    bool changeViewButtonShown = false;
    bool dismissable = true;
    int headerTextMargin = 5;
    int urlButtonWidth = 20;
    int actionDestination = 1;
    juce::String actionUrl;

private:
    int getBarHeight() const noexcept { return getHeight() >= 7 ? getHeight() - 6 : 0; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationRibbonInternal)
};

} // namespace ambiro
