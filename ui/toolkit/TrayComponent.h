#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace ambiro
{

/** The look of the tray icon's menu: the skin's tab face. */
class QuenorTrayComponentLNF final : public juce::LookAndFeel_V4
{
public:
    juce::Font getPopupMenuFont() override;
};

QuenorTrayComponentLNF* getQuenorTrayComponentLNF();

/** The program's icon in the desktop's system tray. A left click shows or
    hides the main window (the state key Visible); a right click opens a
    menu whose entries depend on whether the small Sonar window is shown.
    Every menu is asynchronous. When no tray runs, no icon is put up (the
    framework would otherwise show the icon as a stray window); see
    hideToTrayOrMinimise. The icon follows the tray: it is put up when a tray
    starts later, taken down when the tray goes, and offered again when the
    tray has not taken it in (a tray that is still starting drops the
    request, and the framework never repeats it). Message thread only.
*/
class TrayComponent
    : public juce::SystemTrayIconComponent
    , private juce::Timer
{
public:
    /** Menu item ids of the Sonar window's menu (the other menu uses 1 and 2 as show/hide and exit). */
    enum SonarMenuItem
    {
        lockItem = 1,
        toggleViewItem = 2,
        showHideItem = 3,
        exitItem = 4
    };

    TrayComponent (juce::ValueTree tree, juce::LookAndFeel* menuLook);
    ~TrayComponent() override;

    /** Right button: the menu; any other: toggleVisible. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Visible := not Visible. */
    void toggleVisible();

    /** Acts on a choice of the Sonar window's menu (0: dismissed). */
    void handleSonarMenuResult (int itemId);

    /** Acts on a choice of the main menu (0: dismissed). */
    void handleMainMenuResult (int itemId);

    /** True when the icon sits in a tray (or has been offered to one). */
    bool isIconShown() const noexcept { return iconShown; }

    /** True when a tray has taken the icon in: a click on it can bring the
        window back.
    */
    bool isDocked() const;

    /** True while any tray component of the program has its icon docked. */
    static bool isAnyIconDocked();

    /** Puts the icon up, offers it again or takes it down as the tray requires. */
    void updateIcon();

    /** Rebuilds `menu` for the current state (what a right click shows). */
    void buildMenu();

    /** Ends the program as the application's quit does (overridable for tests). */
    std::function<void()> quit = [] { juce::JUCEApplicationBase::quit(); };

    juce::ValueTree tree;
    juce::PopupMenu menu;

private:
    void timerCallback() override { updateIcon(); }

    /** Gives the icon its window, one the window manager leaves to the tray. */
    void putOnDesktop();

    /** Opens the menu (asynchronously) once the program has the focus, or
        when the tries run out. */
    void showMenuOnceFocused (bool isSonarMenu, int triesLeft);

    /** The smallest icon trays are told to lay out (the usual panel size). */
    static constexpr int minimumIconSize = 22;

    juce::WeakReference<juce::LookAndFeel> menuLook;
    bool iconShown = false;
    int squeezedOffers = 0;
    bool sonarMenu = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrayComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayComponent)
};

/** The tray icon's picture, drawn from the embedded art at the size. */
juce::Image getTrayIconImage (int size = 64);

/** Hides the main window to the tray (Visible := false) while the program's
    tray icon is docked in a tray, from which it can bring the window back;
    otherwise (no tray, or one that has not taken the icon in yet) minimises
    the window, so that it can always be found again. The window is the
    component on the desktop (the page's top-level one). Message thread only.
*/
void hideToTrayOrMinimise (juce::ValueTree state, juce::Component& window);

} // namespace ambiro
