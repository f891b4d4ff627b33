/*
 * Shows two kinds of notice ribbon whose content and visibility are driven by properties of the
 * state tree. A property change reaches valueTreePropertyChanged, which brings it to the message
 * thread and calls the ribbon's applyKey; that stores the value in the look, a label, a button or
 * a field, then lays out and repaints. primeFromTree sends the values already in the tree down the
 * same path. The close buttons only write the show property, so hiding takes that route too. Fonts
 * and colours come from the ribbon's own look, which must be detached before it is destroyed.
 */
#include "ui/toolkit/NotificationRibbons.h"

#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

#include <BinaryData.h>

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
// Two diagonals of a unit square, 0.15 thick. Only the proportions matter, since the shape button
// scales the path to its own bounds.
juce::Path makeCrossShape()
{
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
    return cross;
}

/** Moves the window that holds the component, as a press on a free area should. */
void forwardToWindow (juce::Component& component, const juce::MouseEvent& e,
                      void (juce::Component::*operation) (const juce::MouseEvent&))
{
    // A component without a parent is its own top level. Calling the operation on it would
    // dispatch back to the same override and recurse without end, hence the second test. The event
    // is passed unconverted, so its position stays relative to the component it was made for.
    if (auto* top = component.getTopLevelComponent(); top != nullptr && top != &component)
        (top->*operation) (e);
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

//==============================================================================
namespace RibbonParts
{
CloseButton::CloseButton()
    : juce::ShapeButton ("closeButton", QuenorPalette::black, QuenorPalette::white, QuenorPalette::grey80)
{
    setShape (makeCrossShape(), true, true, false);
}

std::unique_ptr<juce::Drawable> createWarningIcon()
{
    return juce::Drawable::createFromImageData (BinaryData::ribbon_warning_svg, BinaryData::ribbon_warning_svgSize);
}

juce::Font getRibbonFont (const juce::ValueTree& tree)
{
    return getQuenorMediumFont (14.0f, getFontLanguage (tree));
}

RibbonLookAndFeel::RibbonLookAndFeel (const juce::ValueTree& t, ButtonShape s) : tree (t), shape (s)
{
    // Copies the field's initial colour into the look's colour table, which is where text buttons
    // look up their text colour.
    setButtonTextColour (buttonTextColour);
}

void RibbonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over,
                                              bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();

    if (shape == ButtonShape::outlined)
    {
        // Hovering changes nothing in this shape. Pressed divides each channel by 1.4, so 140
        // becomes about 100. The outline is centred on the bounds, so only the inner 1.25 of its
        // 2.5 pixels falls inside the button.
        g.setColour (down ? buttonFillColour.darker (0.4f) : buttonFillColour);
        g.fillRoundedRectangle (bounds, 1.0f);
        g.setColour (buttonOutlineColour);
        g.drawRoundedRectangle (bounds, 1.0f, 2.5f);
        return;
    }

    // The framework's brighter: each channel moves towards 255 by 1/6 (over) or 2/7 (pressed).
    auto fill = buttonFillColour;
    // Pressed is tested first because a pressed button is normally hovered as well. A channel of
    // 135 becomes about 155 when hovered and about 169 when pressed.
    if (down)
        fill = fill.brighter (0.4f);
    else if (over)
        fill = fill.brighter (0.2f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, (float) button.getHeight() * 0.5f);
}

void RibbonLookAndFeel::setButtonTextColour (juce::Colour colour)
{
    // The outline follows the text colour. Both ids are set so that a button's toggle state makes
    // no difference to its text.
    buttonTextColour = buttonOutlineColour = colour;
    setColour (juce::TextButton::textColourOffId, colour);
    setColour (juce::TextButton::textColourOnId, colour);
}

juce::Font RibbonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The height argument is ignored, so the value a caller passes does not affect the font. A
    // font set in buttonFont wins over the one chosen by language.
    return buttonFont.value_or (getRibbonFont (tree));
}

juce::Font RibbonLookAndFeel::getLabelFont (juce::Label& label)
{
    // Asking for the font also pushes the header colour into the label. This is how a new
    // headerTextColour reaches the text: applyKey only stores it, and the resized that follows
    // asks for the font. Removing the call from the layout would delay the colour until something
    // else asks.
    label.setColour (juce::Label::textColourId, headerTextColour);
    return labelFont.value_or (getRibbonFont (tree));
}

//==============================================================================
RibbonComponent::RibbonComponent (const juce::String& componentName, RibbonLookAndFeel::ButtonShape shape)
    : juce::Component (componentName), lnf (tree, shape), warningIcon (createWarningIcon())
{
    setLookAndFeel (&lnf);
}

RibbonComponent::~RibbonComponent()
{
    tree.removeListener (this);
    // The look is a member, so it is destroyed before the Component base. Detaching it first keeps
    // the base from referring to a look that is gone.
    setLookAndFeel (nullptr);
}

void RibbonComponent::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    // At once on the message thread; else posted with the value it had when
    // written. A write made during shutdown to a ribbon already gone is dropped.
    const auto value = changed.getProperty (key);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyKey (key, value);
        return;
    }

    // The lambda carries copies of the key and value, so a later write cannot alter what this
    // message applies. It asks for the ribbon only when it runs, and a null answer drops the
    // message.
    juce::MessageManager::callAsync (
        [ribbon = self, key, value]
        {
            if (auto* target = ribbon.getComponent())
                target->applyKey (key, value);
        });
}

// Press, drag and release are all forwarded, since a window move needs the starting point as well
// as the movement. NotificationRibbonInternal lets clicks on its own area through, so there these
// overrides are not reached by such clicks.
void RibbonComponent::mouseDown (const juce::MouseEvent& e)
{
    forwardToWindow (*this, e, &juce::Component::mouseDown);
}

void RibbonComponent::mouseDrag (const juce::MouseEvent& e)
{
    forwardToWindow (*this, e, &juce::Component::mouseDrag);
}

void RibbonComponent::mouseUp (const juce::MouseEvent& e)
{
    forwardToWindow (*this, e, &juce::Component::mouseUp);
}
} // namespace RibbonParts

//==============================================================================
NotificationRibbon::NotificationRibbon (const juce::String& componentName)
    : RibbonComponent (componentName, RibbonParts::RibbonLookAndFeel::ButtonShape::pill)
{
    ribbonLabel.setJustificationType (juce::Justification::centred);
    // Presses on the text fall through to the ribbon, so the window can be dragged by it too.
    ribbonLabel.setInterceptsMouseClicks (false, false);

    closeButton.onClick = [this] { tree.setProperty (Keys::TEMP_ribbonShow, false, nullptr); };
    actionButton.onClick = [this]
    {
        // Posted: the change of screen may delete the view that holds this ribbon.
        juce::MessageManager::callAsync (
            [state = tree]
            {
                // Captures are const in a lambda that is not mutable, hence the local copy.
                // ValueTree copies share the same data, so the writes still reach the ribbon's
                // tree. Nothing here uses the ribbon itself, which may be gone by now.
                auto writable = state;
                changeViewState (writable, autoUpdateView);
                writable.setProperty (Keys::TEMP_ribbonShow, false, nullptr);
            });
    };

    addAndMakeVisible (closeButton);
    addAndMakeVisible (actionButton);
    addAndMakeVisible (ribbonLabel);
}

void NotificationRibbon::primeFromTree()
{
    // The show flag comes last, so the ribbon appears with its texts and colours in place. A flag
    // missing from the tree reads as false and hides it.
    for (const auto& key : { Keys::TEMP_ribbonButtonColor, Keys::TEMP_ribbonButtonText,
                             Keys::TEMP_ribbonButtonTextColor, Keys::TEMP_ribbonColor, Keys::TEMP_ribbonHeaderText,
                             Keys::TEMP_ribbonHeaderTextColor, Keys::TEMP_ribbonShow })
        applyKey (key, tree.getProperty (key));
}

void NotificationRibbon::applyKey (const juce::Identifier& key, const juce::var& value)
{
    if (key == Keys::TEMP_ribbonColor)
        lnf.backgroundColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_ribbonButtonColor)
        lnf.buttonFillColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_ribbonButtonTextColor)
        lnf.setButtonTextColour (colourFromHexText (value.toString()));
    else if (key == Keys::TEMP_ribbonHeaderTextColor)
        lnf.headerTextColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_ribbonHeaderText)
        ribbonLabel.setText (value.toString(), juce::dontSendNotification);
    else if (key == Keys::TEMP_ribbonButtonText)
        actionButton.setButtonText (value.toString());
    else if (key == Keys::TEMP_ribbonShow)
        setVisible ((bool) value);
    else
        return;

    // Called directly because the bounds have not changed while the text widths may have. Keys the
    // ribbon does not know have returned above and cost no layout.
    resized();
    repaint();
}

void NotificationRibbon::resized()
{
    // For 400 x 30, an iconSize of 20, a label 150 wide and a button 80 wide: the close column
    // takes 25 and rest is 375, margin is (375 - 20 - 80 - 150) / 2 = 62, the label starts at 62 +
    // 20 + 5 = 87 and the button at 87 + 150 + 5 = 242. From here on, rest is the room still free
    // to the right.
    const auto w = getWidth(), h = getHeight();
    const auto cw = juce::jmin (w, 25);
    auto rest = w - cw;
    closeButton.setBounds (rest + (cw - 10) / 2, (h - 10) / 2, 10, 10);

    const auto labelWidth = textWidth (lnf.getLabelFont (ribbonLabel), ribbonLabel.getText());
    const auto buttonWidth = textWidth (lnf.getTextButtonFont (actionButton, 20), actionButton.getButtonText()) + 20;
    const auto icon = (int) iconSize;

    const auto margin = juce::jmin (rest, (rest - icon - buttonWidth - labelWidth) / 2);
    iconX = (float) margin;
    rest -= margin;

    const auto i = juce::jmin (rest, icon);
    rest -= i;
    const auto g1 = juce::jmin (rest, 5);
    rest -= g1;
    const auto labelX = margin + i + g1;
    const auto l = juce::jmin (rest, labelWidth);
    ribbonLabel.setBounds (labelX, 0, l, h);
    rest -= l;

    const auto g2 = juce::jmin (rest, 5);
    rest -= g2;
    // The button keeps its full width even when less room is left, and moves left by half the
    // shortage: 80 wide with 40 left, it starts 20 pixels earlier.
    actionButton.setBounds (labelX + l + g2 + (juce::jmin (rest, buttonWidth) - buttonWidth) / 2, (h - 20) / 2,
                            buttonWidth, 20);
}

void NotificationRibbon::paint (juce::Graphics& g)
{
    g.fillAll (lnf.backgroundColour);

    // iconX comes from the last resized, so the icon moves with the label and button. A picture
    // that could not be loaded is skipped.
    if (warningIcon != nullptr)
        warningIcon->drawWithin (g, { iconX, (float) getHeight() * 0.5f - 10.0f, 20.0f, 20.0f },
                                 juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
NotificationRibbonInternal::NotificationRibbonInternal (const juce::String& componentName)
    : RibbonComponent (componentName, RibbonParts::RibbonLookAndFeel::ButtonShape::outlined)
{
    // Clicks on the ribbon's own area reach the view beneath; its buttons take theirs.
    setInterceptsMouseClicks (false, true);

    // A long notice wraps onto a second line rather than being squeezed.
    ribbonLabel.setJustificationType (juce::Justification::centred);
    ribbonLabel.setMinimumHorizontalScale (1.0f);
    ribbonLabel.setInterceptsMouseClicks (false, false);

    closeButton.onClick = [this] { tree.setProperty (Keys::TEMP_internalRibbonShow, false, nullptr); };
    // The address is read at the click, so the button opens the latest one written to the tree.
    urlButton.onClick = [this] { openExternalUrl (actionUrl); };
    changeViewStateButton.onClick = [this] { changeViewState (tree, actionDestination); };

    addChildComponent (urlButton);
    addChildComponent (changeViewStateButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (ribbonLabel);
}

// Keys the tree lacks are skipped, so the fields behind them keep their initial values. The show
// flag is applied last, once the content is in place.
void NotificationRibbonInternal::primeFromTree()
{
    // The flags first: a button text goes to the button shown at that moment.
    for (const auto& key : { Keys::TEMP_internalRibbonDismissable, Keys::TEMP_internalRibbonShowURLButton,
                             Keys::TEMP_internalRibbonShowChangeViewStateButton, Keys::TEMP_internalRibbonAlertIconShow,
                             Keys::TEMP_internalRibbonButtonColor, Keys::TEMP_internalRibbonButtonText,
                             Keys::TEMP_internalRibbonButtonTextColor, Keys::TEMP_internalRibbonColor,
                             Keys::TEMP_internalRibbonHeaderText, Keys::TEMP_internalRibbonHeaderTextWidth,
                             Keys::TEMP_internalRibbonHeaderTextColor, Keys::TEMP_internalRibbonActionButtonURL,
                             Keys::TEMP_internalRibbonActionButtonDestination, Keys::TEMP_internalRibbonShow })
        if (tree.hasProperty (key))
            applyKey (key, tree.getProperty (key));

    // No notice asked for yet: nothing to show.
    if (! tree.hasProperty (Keys::TEMP_internalRibbonShow))
        setVisible (false);
}

void NotificationRibbonInternal::applyKey (const juce::Identifier& key, const juce::var& value)
{
    // The address and the destination are read only by the click handlers, so they return without
    // a layout or repaint.
    if (key == Keys::TEMP_internalRibbonActionButtonURL)
    {
        actionUrl = value.toString();
        return;
    }

    if (key == Keys::TEMP_internalRibbonActionButtonDestination)
    {
        actionDestination = (int) value;
        return;
    }

    if (key == Keys::TEMP_internalRibbonColor)
        lnf.backgroundColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_internalRibbonButtonColor)
        lnf.buttonFillColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_internalRibbonButtonTextColor)
        lnf.setButtonTextColour (colourFromHexText (value.toString()));
    else if (key == Keys::TEMP_internalRibbonHeaderTextColor)
        lnf.headerTextColour = colourFromHexText (value.toString());
    else if (key == Keys::TEMP_internalRibbonHeaderText)
        ribbonLabel.setText (value.toString(), juce::dontSendNotification);
    else if (key == Keys::TEMP_internalRibbonHeaderTextWidth)
        headerTextMargin = (int) value;
    else if (key == Keys::TEMP_internalRibbonButtonText)
    {
        // The URL button is asked first, so it takes the text if both flags are set. With neither
        // set the text is not kept, so a writer must set a flag before the text. A text 60 wide
        // makes the URL button 84 wide.
        if (urlButtonShown)
        {
            urlButton.setButtonText (value.toString());

            // Wide enough for its text: a fixed 20 pixels would hide it.
            urlButtonWidth
                = juce::jmax (20, textWidth (lnf.getTextButtonFont (urlButton, 20), urlButton.getButtonText()) + 24);
        }
        else if (changeViewButtonShown)
            changeViewStateButton.setButtonText (value.toString());
    }
    else if (key == Keys::TEMP_internalRibbonDismissable)
    {
        dismissable = (bool) value;
        closeButton.setVisible (dismissable);
    }
    else if (key == Keys::TEMP_internalRibbonAlertIconShow)
        alertIconShown = (bool) value;
    else if (key == Keys::TEMP_internalRibbonShowURLButton)
    {
        urlButtonShown = (bool) value;
        urlButton.setVisible (urlButtonShown);
    }
    else if (key == Keys::TEMP_internalRibbonShowChangeViewStateButton)
    {
        changeViewButtonShown = (bool) value;
        changeViewStateButton.setVisible (changeViewButtonShown);
        // The button takes the label's place. Clearing the flag brings the label back.
        ribbonLabel.setVisible (! changeViewButtonShown);
    }
    else if (key == Keys::TEMP_internalRibbonShow)
        setVisible ((bool) value);
    else
        return;

    resized();
    repaint();
}

void NotificationRibbonInternal::resized()
{
    const auto w = getWidth(), h = getHeight(), bh = getBarHeight();
    // The value of the header text width key serves as a margin on each side of the label or
    // button, not as a width.
    const auto margin = headerTextMargin;
    auto rest = w;

    if (dismissable)
    {
        const auto cw = juce::jmin (w, 25);
        rest = w - cw;
        closeButton.setBounds (rest + (cw - 10) / 2, (h - 10) / 2, 10, 10);
    }

    auto i = 0;
    if (alertIconShown)
    {
        i = juce::jmin (rest, 20);
        rest -= i;
    }

    if (urlButtonShown)
    {
        rest -= juce::jmin (rest, 20);
        const auto u = juce::jmin (rest, urlButtonWidth);
        rest -= u;
        // rest counts from the icon's right edge, so i is added to get a position in the ribbon.
        // At 400 wide with an icon, no close button and urlButtonWidth 84: rest goes 400, 380,
        // 360, 276 and the button starts at 296, ending 20 short of the right edge.
        urlButton.setBounds (i + rest, 3, juce::jmax (u, 0), bh);
    }
    else if (changeViewButtonShown)
    {
        // Centred in the room left, as wide as its text, the margin kept on both sides.
        const auto t = juce::jmin (
            juce::jmax (0, rest - 2 * margin),
            textWidth (lnf.getTextButtonFont (changeViewStateButton, bh), changeViewStateButton.getButtonText()) + 24);
        changeViewStateButton.setBounds (i + (rest - t) / 2, 3, t, bh);
        // The label is hidden while this button is shown, so it needs no bounds.
        return;
    }

    // The label is centred in the room left, kept the margin away from the
    // icon and the buttons on both sides; a text wider than that wraps.
    const auto t = juce::jmin (juce::jmax (0, rest - 2 * margin),
                               textWidth (lnf.getLabelFont (ribbonLabel), ribbonLabel.getText())
                                   + ribbonLabel.getBorderSize().getLeftAndRight());
    // t is at most rest less both margins, so halving what is left keeps at least the margin on
    // each side. With rest 251, i 20 and t 160 the label starts at 20 + 45 = 65.
    ribbonLabel.setBounds (i + (rest - t) / 2, 0, t, juce::jmax (h, 0));
}

void NotificationRibbonInternal::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Values outside 0 to 1 are clamped before the narrowing to 8 bits, where they would wrap.
    // Between them the factor just under 256 gives the levels about equal shares: 0.5 becomes 127
    // and 0.999 becomes 255.
    const auto alpha = opacity <= 0.0f ? 0 : opacity >= 1.0f ? 255 : (int) (opacity * 255.996f);

    // The alpha replaces the colour's own and applies to the background alone; the icon below is
    // drawn at full opacity. The cast picks the 8-bit overload, as a plain int would be ambiguous
    // with the float one.
    g.setColour (lnf.backgroundColour.withAlpha ((juce::uint8) alpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);

    if (urlButtonShown)
    {
        const auto rightMargin = juce::jmin (w, 20);
        const auto width = juce::jmin (w - rightMargin, urlButtonWidth);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle ((float) ((w - rightMargin) - width), 3.0f, (float) juce::jmax (width, 0),
                                (float) getBarHeight(), (float) h / 2.5f);
    }

    if (alertIconShown && warningIcon != nullptr)
        warningIcon->drawWithin (g, { 10.0f, (float) h * 0.5f - 10.0f, 20.0f, 20.0f },
                                 juce::RectanglePlacement::centred, 1.0f);
}

} // namespace ambiro
