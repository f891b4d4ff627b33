#include "ui/toolkit/TrayComponent.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/LookAndFeelSingletons.h"

#include <BinaryData.h>

#include <algorithm>
#include <vector>

namespace ambiro
{
namespace Keys = StateKeys;

juce::Font QuenorTrayComponentLNF::getPopupMenuFont()
{
    return QuenorTabNavButtonLNF::getTabFont();
}

QuenorTrayComponentLNF* getQuenorTrayComponentLNF()
{
    return &LookAndFeelSingletons::get<QuenorTrayComponentLNF>();
}

juce::Image getTrayIconImage (int size)
{
    const auto drawable
        = juce::Drawable::createFromImageData (BinaryData::tray_icon_svg, BinaryData::tray_icon_svgSize);
    juce::Image image (juce::Image::ARGB, size, size, true);
    if (drawable != nullptr)
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    return image;
}

namespace
{
/** The tray components alive (message thread). */
std::vector<const TrayComponent*>& getLiveTrayComponents()
{
    static std::vector<const TrayComponent*> live;
    return live;
}

juce::String getApplicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();
    return "Ambiro";
}
} // namespace

TrayComponent::TrayComponent (juce::ValueTree stateTree, juce::LookAndFeel* look)
    : tree (std::move (stateTree)), menuLook (look)
{
    getLiveTrayComponents().push_back (this);
    updateIcon();
    setIconTooltip (getApplicationName());
    menu.setLookAndFeel (menuLook.get());
    // Long enough for a tray to take the icon in before it is offered again.
    startTimer (2000);
}

void TrayComponent::putOnDesktop()
{
    // The framework maps the icon itself, just after it asks the tray to dock
    // it. Mapped before the tray reparents it, an ordinary window is taken
    // over by the window manager, which puts it back on the root window when
    // the tray takes it: the icon vanishes from the tray a moment after it
    // appeared. A window the manager leaves alone (override-redirect, the
    // framework's temporary style) only ever goes where the tray puts it.
    constexpr auto style = juce::ComponentPeer::windowIsTemporary;
    if (! isOnDesktop() || (getPeer()->getStyleFlags() & style) == 0)
    {
        setSize (minimumIconSize, minimumIconSize);
        addToDesktop (style);
    }
}

void TrayComponent::updateIcon()
{
    // Without a tray the framework would map the icon as a window of its own.
    if (! isSystemTrayAvailable())
    {
        if (iconShown)
        {
            setIconImage ({}, {});
            removeFromDesktop();
            iconShown = false;
        }
        return;
    }

    // A tray that took the icon before its size hints reached it shows it
    // one pixel wide: offering it again (the hints are there now) mends that.
    const auto squeezed = iconShown && (getWidth() <= 1 || getHeight() <= 1) && squeezedOffers < 3;

    if (squeezed)
        ++squeezedOffers;

    if (! iconShown || squeezed || ! isDockedInTray (getWindowHandle()))
    {
        // The framework asks the tray to dock the window before it gives the
        // window its smallest size, so a quick tray squeezes the icon and the
        // offer above has to be made again, which takes the icon out of the
        // tray for a moment (hiding the window then minimises it, and an open
        // menu closes). The hints go on first.
        putOnDesktop();
        setMinimumWindowSize (getWindowHandle(), minimumIconSize, minimumIconSize);
        setIconImage (getTrayIconImage(), {});
        iconShown = true;
    }
}

TrayComponent::~TrayComponent()
{
    auto& live = getLiveTrayComponents();
    live.erase (std::remove (live.begin(), live.end(), this), live.end());

    menu.setLookAndFeel (nullptr);
    menuLook = nullptr;
}

bool TrayComponent::isDocked() const
{
    return iconShown && isDockedInTray (getWindowHandle());
}

bool TrayComponent::isAnyIconDocked()
{
    const auto& live = getLiveTrayComponents();
    return std::any_of (live.begin(), live.end(), [] (const TrayComponent* tray) { return tray->isDocked(); });
}

void TrayComponent::toggleVisible()
{
    tree.setProperty (Keys::Visible, ! (bool) tree.getProperty (Keys::Visible), nullptr);
}

void TrayComponent::buildMenu()
{
    menu.clear();
    menu.setLookAndFeel (menuLook.get());
    sonarMenu = (int) tree.getProperty (Keys::ViewState) == sonarView;

    if (! sonarMenu)
    {
        menu.addItem (1, localise ("TRAY_SHOW_HIDE"));
        menu.addItem (2, localise ("TRAY_EXIT"));
        return;
    }

    const auto parked = (bool) tree.getProperty (Keys::TEMP_Parked);
    menu.addItem (lockItem, localise (parked ? "TRAY_SONAR_UNLOCK_UI" : "TRAY_SONAR_LOCK_UI"));

    const auto previous = (int) tree.getProperty (Keys::PrevViewState);
    auto back = localise ("TRAY_SONAR_TOGGLE_VIEW_");
    if (previous == homeView)
        back << localise ("TRAY_SONAR_TOGGLE_VIEW_HOME");
    else if (previous >= settingsGeneralView && previous <= settingsUpdatesView)
        back << localise ("TRAY_SONAR_TOGGLE_VIEW_SETTINGS");
    menu.addItem (toggleViewItem, back);

    menu.addItem (showHideItem, localise ("TRAY_SHOW_HIDE"));
    menu.addItem (exitItem, localise ("TRAY_EXIT"));
}

void TrayComponent::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
    {
        toggleVisible();
        return;
    }

    buildMenu();
    showMenuOnceFocused (sonarMenu, 50);
}

void TrayComponent::showMenuOnceFocused (bool isSonarMenu, int triesLeft)
{
    // The framework closes a menu within moments while none of the
    // program's windows has the keyboard focus, as when a game has it: the
    // focus is handed to the icon (again while it has not arrived, since the
    // window manager may still be moving it elsewhere), and the menu opens
    // once it is in.
    juce::Component::SafePointer<TrayComponent> self (this);
    if (! juce::Process::isForegroundProcess() && triesLeft > 0)
    {
        if (auto* peer = getPeer())
            peer->grabFocus();
        juce::Timer::callAfterDelay (10,
                                     [self, isSonarMenu, triesLeft]
                                     {
                                         if (self != nullptr)
                                             self->showMenuOnceFocused (isSonarMenu, triesLeft - 1);
                                     });
        return;
    }

    juce::MessageManager::callAsync (
        [self, isSonarMenu]
        {
            if (self == nullptr)
                return;
            self->menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                      [self, isSonarMenu] (int result)
                                      {
                                          if (self == nullptr)
                                              return;
                                          isSonarMenu ? self->handleSonarMenuResult (result)
                                                      : self->handleMainMenuResult (result);
                                      });
        });
}

void TrayComponent::handleMainMenuResult (int itemId)
{
    if (itemId == 1)
        toggleVisible();
    else if (itemId == 2 && quit)
        quit();
}

void TrayComponent::handleSonarMenuResult (int itemId)
{
    switch (itemId)
    {
        case lockItem:
            tree.setProperty (Keys::TEMP_Parked, ! (bool) tree.getProperty (Keys::TEMP_Parked), nullptr);
            break;
        case toggleViewItem:
            invokeCommandAsync (CommandIds::ToggleSonar);
            break;
        case showHideItem:
            toggleVisible();
            break;
        case exitItem:
            if (quit)
                quit();
            break;
        default:
            break;
    }
}

void hideToTrayOrMinimise (juce::ValueTree state, juce::Component& window)
{
    // Hidden with no icon to bring it back, the window would be lost until
    // the program is started again.
    if (TrayComponent::isAnyIconDocked())
        state.setProperty (Keys::Visible, false, nullptr);
    else if (auto* peer = window.getPeer())
        peer->setMinimised (true);
}

} // namespace ambiro
