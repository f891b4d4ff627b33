// The screens' selector: its pop-up list closes whenever the selector can no
// longer be used, so no choice lands in a screen the player has left.

#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/FixedComboBox.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using test::pumpMessages;
using test::pumpMessagesUntil;

/** A window holding a screen holding the selector, as the main window does. */
struct SelectorInWindow
{
    SelectorInWindow()
    {
        box.addItem ("Headphones", 1);
        box.addItem ("Speakers", 2);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setBounds (10, 10, 150, 24);
        screen.setBounds (0, 0, 300, 200);
        screen.addAndMakeVisible (box);
        window.setBounds (100, 100, 300, 200);
        window.addAndMakeVisible (screen);
        window.setWantsKeyboardFocus (true);
        window.addToDesktop (0);
        window.setVisible (true);

        // An open list closes itself once no window of the program has the
        // focus; the window keeps it so that only the selector's rule decides.
        window.toFront (true);
        window.grabKeyboardFocus();
        pumpMessagesUntil ([this] { return window.hasKeyboardFocus (true); }, 2000);
    }

    ~SelectorInWindow() { juce::PopupMenu::dismissAllActiveMenus(); }

    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    juce::Component window, screen;
    FixedComboBox box { "selector" };
};

TEST (FixedComboBox, ListClosesWhenTheSelectorCanNoLongerBeUsed)
{
    struct Case
    {
        const char* what;
        std::function<void (SelectorInWindow&)> change;
        bool staysOpen;
    };

    const Case cases[] = {
        { "the screen is switched away", [] (SelectorInWindow& s) { s.screen.setVisible (false); }, false },
        { "the selector is hidden", [] (SelectorInWindow& s) { s.box.setVisible (false); }, false },
        { "the selector is disabled", [] (SelectorInWindow& s) { s.box.setEnabled (false); }, false },
        { "the screen is disabled", [] (SelectorInWindow& s) { s.screen.setEnabled (false); }, false },
        { "the selector leaves its screen", [] (SelectorInWindow& s) { s.screen.removeChildComponent (&s.box); },
          false },
        { "the screen only moves", [] (SelectorInWindow& s) { s.screen.setTopLeftPosition (5, 5); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SelectorInWindow s;

        s.box.showPopup();
        ASSERT_TRUE (pumpMessagesUntil ([] { return SelectorInWindow::openMenus() > 0; }, 2000));
        ASSERT_TRUE (s.box.isPopupActive());

        // Checked at once: the framework's own list may close later when the
        // window loses the focus, which would hide a missing close here.
        c.change (s);
        EXPECT_EQ (s.box.isPopupActive(), c.staysOpen);

        if (! c.staysOpen)
            EXPECT_TRUE (pumpMessagesUntil ([] { return SelectorInWindow::openMenus() == 0; }, 2000))
                << "the list's window is gone";

        EXPECT_EQ (s.box.getSelectedId(), 1) << "closing the list chooses nothing";
    }
}

TEST (FixedComboBox, ShownAgainTheSelectorOpensItsListAsBefore)
{
    SelectorInWindow s;
    s.box.showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([] { return SelectorInWindow::openMenus() > 0; }, 2000));

    s.screen.setVisible (false);
    pumpMessages (50);
    s.screen.setVisible (true);

    s.box.showPopup();
    EXPECT_TRUE (pumpMessagesUntil ([] { return SelectorInWindow::openMenus() > 0; }, 2000));
    EXPECT_TRUE (s.box.isPopupActive());
}

} // namespace
} // namespace ambiro
