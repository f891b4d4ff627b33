#pragma once

#include "audio/eq/SixBandEqualiser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** A desktop window that shows the equaliser's editor.

    The window owns the editor and deletes it before the equaliser can go away
    (the owner destroys the window first). Its close button hides the window and
    tells the owner through onClose, which may delete the window.
*/
class EqualiserWindow : public juce::DocumentWindow
{
public:
    explicit EqualiserWindow (SixBandEqualiser& equaliser);
    ~EqualiserWindow() override;

    void closeButtonPressed() override;

    /** Called (on the message thread) after the close button hid the window. */
    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserWindow)
};

} // namespace ambiro
