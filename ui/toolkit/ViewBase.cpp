/*
 * Builds the frame that screens share and passes window actions on instead of carrying them out.
 * Mouse events on the view go to the top-level component, the close and minimise buttons call the
 * handlers of the enclosing DocumentWindow, and the Sonar button sends a command. The constructor
 * also connects the notification ribbon to the state tree.
 */
#include "ui/toolkit/ViewBase.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "ui/toolkit/SkinAddresses.h"
#include "ui/toolkit/SonarButtonLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

namespace ambiro
{
namespace
{
/** The component at the top of the hierarchy (the main window), when it is not the view itself. */
juce::Component* getWindowOf (juce::Component& view)
{
    auto* top = view.getTopLevelComponent();
    // A view without a parent is its own top-level component; forwarding a mouse event to it would
    // call the same handler again without end.
    return top != &view ? top : nullptr;
}
} // namespace

ViewBase::ViewBase (juce::ValueTree stateTree) : tree (std::move (stateTree))
{
    minimizeWindowButton.setLookAndFeel (getMinimizeWindowButtonLNF());
    closeWindowButton.setLookAndFeel (getCloseWindowButtonLNF());
    sonarTextButton.setLookAndFeel (getSonarButtonLNF());

    minimizeWindowButton.onClick = [this] { minimiseClicked(); };
    closeWindowButton.onClick = [this] { closeClicked(); };
    sonarTextButton.onClick = [this] { sonarClicked(); };

    // Presses on the logo fall through to what lies behind it, so the window can be dragged there
    // too.
    logoButton.setInterceptsMouseClicks (false, false);
    logoButton.setBufferedToImage (true);
    sonarTextButton.setBufferedToImage (true);
    sonarTextButton.setTooltip (localise ("HV_SONAR_WINDOW_BUTTON_TOOLTIP"));

    addAndMakeVisible (notificationRibbonInternal);
    // The order matters: the ribbon has its tree before the first change can reach it, and it is
    // already listening when it is primed, so no change is missed in between.
    notificationRibbonInternal.tree = tree;
    tree.addListener (&notificationRibbonInternal);
    notificationRibbonInternal.primeFromTree();

    addAndMakeVisible (minimizeWindowButton);
    addAndMakeVisible (closeWindowButton);
    addAndMakeVisible (sonarTextButton);
    addAndMakeVisible (logoButton);
}

ViewBase::~ViewBase()
{
    // Lets go of the looks set in the constructor, which this view does not own. Another button
    // given a look there belongs in this list too.
    for (auto* button : { &minimizeWindowButton, &closeWindowButton, &sonarTextButton })
        button->setLookAndFeel (nullptr);
}

void ViewBase::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto closeWidth = juce::jmin (w, 25), barHeight = juce::jmin (h, 25);
    const auto closeX = w - closeWidth;
    closeWindowButton.setBounds (closeX, 0, closeWidth, barHeight);

    // The minimise button gets what the close button leaves: at a width of 40 the close button
    // takes 25 and this one 15, so neither starts at a negative x.
    const auto minimiseWidth = juce::jmin (closeX, 25);
    minimizeWindowButton.setBounds (closeX - minimiseWidth, 0, minimiseWidth, barHeight);
}

void ViewBase::mouseDown (const juce::MouseEvent& e)
{
    if (auto* window = getWindowOf (*this))
        window->mouseDown (e);
}

void ViewBase::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* window = getWindowOf (*this))
        window->mouseDrag (e);
}

void ViewBase::mouseUp (const juce::MouseEvent& e)
{
    if (auto* window = getWindowOf (*this))
        window->mouseUp (e);
}

void ViewBase::closeClicked()
{
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
        window->closeButtonPressed();
}

void ViewBase::minimiseClicked()
{
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
        window->minimiseButtonPressed();
}

void ViewBase::sonarClicked()
{
    invokeCommandAsync (CommandIds::ToggleSonar);
}

void ViewBase::setUpReadOnlyTextEditor (juce::TextEditor& editor)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setPopupMenuEnabled (false);
    editor.setInterceptsMouseClicks (false, false);
    editor.setCaretVisible (false);
}

juce::String ViewBase::getCheckoutUrl() const
{
    juce::String userId;
    if (const auto* user = getCurrentUserRecord (tree))
        userId = user->getProperty (StateKeys::user_id).toString();

    // Escaping keeps the id inside its parameter: a&b becomes a%26b instead of starting a new one.
    return "https://" + getStoreHost (tree)
           + "/pages/direct-checkout?product_name=AmbiroWindowsDriver&client_name=parvaneg_eval_qr_code&email="
           + juce::URL::addEscapeChars (userId, false, false);
}

} // namespace ambiro
