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

/** What both ribbon looks hold: the colours their keys set and the fonts
    (in the language of the ribbon's tree). Asking for the label font also
    gives the label the header text colour.
*/
class RibbonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit RibbonLookAndFeel (const juce::ValueTree& tree);

    juce::Font getTextButtonFont (juce::TextButton&, int) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Sets the button text colour (and, for the internal ribbon, its outline). */
    void setButtonTextColour (juce::Colour colour);

    juce::Colour backgroundColour { 0xffffffff }, headerTextColour { 0xffff69b4 }, buttonFillColour { 0xfff0f8ff },
        buttonTextColour { 0xff000000 }, buttonOutlineColour { 0xff000000 };

    /** Fonts an owner set in place of the ribbon font, if any. */
    std::optional<juce::Font> labelFont, buttonFont;

private:
    const juce::ValueTree& tree;
};
} // namespace RibbonParts

//==============================================================================
/** The home screen's ribbon: the notice that the web service's status check
    asked for, with one action button that opens the update page.

    Driven by the TEMP_ribbon* keys. The owner sets `tree`, registers the ribbon
    as its listener and calls primeFromTree. Key changes made on the message
    thread apply at once; changes written on another thread are posted to it.
    Everything else: message thread only.
*/
class NotificationRibbon final
    : public juce::Component
    , public juce::ValueTree::Listener
{
public:
    using CloseButton = RibbonParts::CloseButton;

    /** Its pill button brightens under the mouse and when pressed. */
    class NotificationRibbonLNF final : public RibbonParts::RibbonLookAndFeel
    {
    public:
        using RibbonLookAndFeel::RibbonLookAndFeel;
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
    };

    explicit NotificationRibbon (const juce::String& componentName);
    ~NotificationRibbon() override;

    /** Applies the current value of every key the ribbon holds; the ribbon
        stays hidden while the tree has no show key.
    */
    void primeFromTree();

    /** Applies one key's value now; keys the ribbon does not watch are ignored.
        Message thread only (valueTreePropertyChanged brings other threads' here).
    */
    void applyKey (const juce::Identifier& key, const juce::var& value);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::ValueTree tree;

    CloseButton closeButton;
    juce::TextButton actionButton { {}, {} };
    juce::Label ribbonLabel;

    float iconSize = 20.0f;
    float iconX = 0.0f;

    NotificationRibbonLNF& getRibbonLookAndFeel() noexcept { return lnf; }

private:
    NotificationRibbonLNF lnf { tree };
    std::unique_ptr<juce::Drawable> warningIcon;
    const juce::Component::SafePointer<NotificationRibbon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationRibbon)
};

//==============================================================================
/** The ribbon in every screen view: notices that the program raises itself
    (a camera error, no audio on the virtual device, a profile update). It
    follows the TEMP_internalRibbon* keys; the skin writes their content for
    the three notification kinds.

    Its own area lets clicks through to the view beneath; its buttons take
    them. Threads as for NotificationRibbon.
*/
class NotificationRibbonInternal final
    : public juce::Component
    , public juce::ValueTree::Listener
{
public:
    using CloseButton = RibbonParts::CloseButton;

    /** Its square-cornered outlined button darkens when pressed. */
    class NotificationRibbonInternalLNF final : public RibbonParts::RibbonLookAndFeel
    {
    public:
        using RibbonLookAndFeel::RibbonLookAndFeel;
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
    };

    explicit NotificationRibbonInternal (const juce::String& componentName);
    ~NotificationRibbonInternal() override;

    /** Applies the current value of every key the ribbon watches: first the
        flags that say which parts show (so that a button text finds its
        button), then colours and texts, the show key last.
    */
    void primeFromTree();

    /** Applies one key's value now; keys the ribbon does not watch are ignored.
        Message thread only (valueTreePropertyChanged brings other threads' here).
    */
    void applyKey (const juce::Identifier& key, const juce::var& value);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::ValueTree tree;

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

    NotificationRibbonInternalLNF& getRibbonLookAndFeel() noexcept { return lnf; }

private:
    int getBarHeight() const noexcept { return getHeight() >= 7 ? getHeight() - 6 : 0; }

    NotificationRibbonInternalLNF lnf { tree };
    std::unique_ptr<juce::Drawable> warningIcon;
    const juce::Component::SafePointer<NotificationRibbonInternal> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationRibbonInternal)
};

} // namespace ambiro
