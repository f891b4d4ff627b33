/*
 * Gives the Sonar controller its skin: it lends the three mode buttons their ring looks, colours
 * the direction ring and lays all four over one disc. The base constructor has already read the
 * window size into sonarSide, so getPreferredBounds can give the constructor the square to take.
 * Taking that size runs resized, which places the children and posts the update of the window's
 * shape.
 */
#include "ui/sonar/QuenorSonarView.h"

#include "ui/toolkit/ModeButtonLNF.h"

namespace ambiro
{

QuenorSonarView::QuenorSonarView (juce::ValueTree stateTree) : SonarViewCon (stateTree)
{
    setName ("sonarView");
    directionRing.segmentColour = juce::Colour (0xff50f8f1);
    modeAmbiroButton.setLookAndFeel (getModeAmbiroButtonRingLNF());
    modeCloseCombatButton.setLookAndFeel (getModeCloseCombatButtonRingLNF());
    modeAwakenButton.setLookAndFeel (getModeAwakenButtonRingLNF());

    const auto preferred = getPreferredBounds();
    setSize (preferred.getWidth(), preferred.getHeight());
}

QuenorSonarView::~QuenorSonarView()
{
    // The buttons belong to a base class and outlive this destructor, so they let go of the skin's
    // looks here.
    for (auto* button : { &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton })
        button->setLookAndFeel (nullptr);
}

void QuenorSonarView::updateLocalisedTexts()
{
    SonarView::updateLocalisedTexts();
    ViewBase::resized();
    resized();
    repaint();
}

juce::Rectangle<int> QuenorSonarView::getPreferredBounds() const
{
    return { 0, 0, sonarSide, sonarSide };
}

void QuenorSonarView::resized()
{
    ViewBase::resized();

    const auto disc = getDiscArea();

    for (juce::Component* c : { static_cast<juce::Component*> (&modeAmbiroButton),
                                static_cast<juce::Component*> (&modeCloseCombatButton),
                                static_cast<juce::Component*> (&modeAwakenButton),
                                static_cast<juce::Component*> (&directionRing) })
        c->setBounds (disc);

    // The window follows the view's size after this: its shape follows later.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<QuenorSonarView> (this)]
        {
            // The pointer is null if the view was deleted before this message ran.
            if (safe != nullptr)
                safe->updateWindowShape();
        });
}

void QuenorSonarView::visibilityChanged()
{
    updateLocalisedTexts();
    SonarViewCon::visibilityChanged();
}

} // namespace ambiro
