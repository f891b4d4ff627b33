/*
 * Keeps the page's widgets and the state tree in step in both directions. A user's gesture runs a
 * widget callback that writes the tree and the matching user setting; the tree's change then
 * reaches valueTreePropertyChanged(), which picks a reaction by key and updates the widgets with
 * dontSendNotification, so that the update does not come back as another write. The constructor
 * wires the callbacks, replays the page's keys through that same reaction and forms the radio
 * groups last. Choosing a screen edge also computes positions for the ribbon and the Sonar window
 * from the display's user area.
 */
#include "ui/settings/SettingsSonarViewCon.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/toolkit/DisplayEdges.h"

#include <optional>

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
// JUCE switches off sibling buttons that share a group id, so the three sets need different ids;
// with a common one, picking a colour could clear the chosen size.
constexpr int locationRadioGroup = 2020126;
constexpr int colourRadioGroup = 2021122;
constexpr int sizeRadioGroup = 202122;

// Leaving out `enabled` keeps each component's enabled state as it is, which suits labels that are
// only dimmed.
void setAll (std::initializer_list<juce::Component*> components, float alpha, std::optional<bool> enabled = {})
{
    for (auto* c : components)
    {
        c->setAlpha (alpha);
        if (enabled.has_value())
            c->setEnabled (*enabled);
    }
}
} // namespace

SettingsSonarViewCon::Services SettingsSonarViewCon::Services::makeDefault()
{
    Services s;
    // Assigns the base part alone; the two display functions of the derived struct are still empty
    // after this and are filled in below.
    static_cast<SettingsPageServices&> (s) = SettingsPageServices::makeDefault();
    s.getUserAreaFor = getDisplayUserAreaFor;
    s.getUserAreas = getDisplayUserAreas;
    return s;
}

SettingsSonarViewCon::SettingsSonarViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : SettingsSonarView (std::move (stateTree)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    // A listener belongs to the ValueTree object it was added to, so the destructor has to remove
    // it through this same member.
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsSonarView, services);

    doSonarToggle.onClick = [this]
    {
        const auto on = doSonarToggle.getToggleState();
        setTreeAndUserProperty (tree, Keys::EnableSonar, Keys::enable_sonar, on);
        setTreeAndUserProperty (tree, Keys::EdgePanelShow, Keys::edge_panel_show, on);
        // A ValueTree sends no change for an equal value, so the ribbon's reaction is run by hand
        // in case the panel key already held `on`.
        valueTreePropertyChanged (tree, Keys::EdgePanelShow);
    };
    // onStateChange also fires when the mouse enters, leaves or presses the button, so the handler
    // must be repeatable: it stores the current toggle state and does not flip anything.
    ribbonShowButton.onStateChange = [this]
    {
        setTreeAndUserProperty (tree, Keys::EdgePanelShow, Keys::edge_panel_show,
                                ribbonShowButton.getToggleState() ? 1 : 0);
    };
    mapSensitivitySlider.onValueChange = [this]
    {
        // The tree holds the mirrored value. With a slider range of 0.15 to 0.6, a slider at 0.2
        // is stored as about 0.55.
        setTreeAndUserProperty (tree, Keys::VisualizerSensitivity, Keys::visualizer_sensitivity,
                                invertWithinRange (mapSensitivitySlider, mapSensitivitySlider.getValue()));
    };
    mapTransparencySlider.onValueChange = [this]
    {
        setTreeAndUserProperty (tree, Keys::SonarWindowTransparency, Keys::sonar_window_transparency,
                                invertWithinRange (mapTransparencySlider, mapTransparencySlider.getValue()));
    };

    const auto locations = getLocationButtons();
    // The button's position in the array is the stored number, so the order of
    // getLocationButtons() must match the edge numbers. The swatches and size buttons below work
    // the same way.
    for (int edge = 0; edge < (int) locations.size(); ++edge)
        locations[(size_t) edge]->onClick = [this, edge] { setEdgePanelLocation (edge); };

    const auto swatches = getSwatches();
    for (int index = 0; index < (int) swatches.size(); ++index)
        swatches[(size_t) index]->onClick = [this, index] { setEdgePanelColor (index); };

    const auto sizes = getSizeButtons();
    for (int size = 0; size < (int) sizes.size(); ++size)
        sizes[(size_t) size]->onClick = [this, size] { setSonarWindowSize (size); };

    // Shows the stored state before any change arrives. The virtual resized() reached from here is
    // not yet a derived class's override, so a skin has to lay itself out after this constructor.
    for (const auto& key :
         { Keys::EdgePanelShow, Keys::EdgePanelColor, Keys::EdgePanelLocation, Keys::VisualizerSensitivity,
           Keys::SonarWindowTransparency, Keys::SonarWindowSize, Keys::EnableSonar })
        valueTreePropertyChanged (tree, key);

    initialiseRadioGroups();
}

SettingsSonarViewCon::~SettingsSonarViewCon()
{
    tree.removeListener (this);
}

void SettingsSonarViewCon::initialiseRadioGroups()
{
    const auto group = [] (auto buttons, int id, int chosen)
    {
        for (auto* b : buttons)
        {
            b->setRadioGroupId (id, juce::dontSendNotification);
            b->setClickingTogglesState (true);
        }
        // A missing property arrives as -1 and leaves the group without a newly chosen button.
        if (chosen >= 0 && chosen < (int) buttons.size())
            buttons[(size_t) chosen]->setToggleState (true, juce::dontSendNotification);
    };

    group (getLocationButtons(), locationRadioGroup, tree.getProperty (Keys::EdgePanelLocation, -1));
    visibilityChanged();
    group (getSwatches(), colourRadioGroup, tree.getProperty (Keys::EdgePanelColor, -1));
    visibilityChanged();
    group (getSizeButtons(), sizeRadioGroup, tree.getProperty (Keys::SonarWindowSize, -1));
}

void SettingsSonarViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (key == Keys::EnableSonar)
    {
        // The result is ignored because this page has its own reaction to the key. On the path
        // below, a key claimed by followFrameKey() ends the handling.
        followFrameKey (key);
        applyEnableSonar();
        return;
    }

    if (followFrameKey (key))
        return;

    if (key == Keys::EdgePanelShow)
    {
        applyEdgePanelShow();
    }
    else if (key == Keys::EdgePanelColor)
    {
        // An index outside the array matches no swatch and switches them all off, unlike location
        // and size below, where such a value leaves the buttons as they were.
        const auto index = (int) tree.getProperty (Keys::EdgePanelColor, -1);
        const auto swatches = getSwatches();
        for (int i = 0; i < (int) swatches.size(); ++i)
            swatches[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
    }
    else if (key == Keys::EdgePanelLocation)
    {
        const auto edge = (int) tree.getProperty (Keys::EdgePanelLocation, -1);
        const auto buttons = getLocationButtons();
        if (edge >= 0 && edge < (int) buttons.size())
            for (int i = 0; i < (int) buttons.size(); ++i)
                buttons[(size_t) i]->setToggleState (i == edge, juce::dontSendNotification);
    }
    else if (key == Keys::VisualizerSensitivity)
    {
        showSliderValue (mapSensitivitySlider, mapSensitivityLevelLabel, Keys::VisualizerSensitivity, true);
    }
    else if (key == Keys::SonarWindowTransparency)
    {
        showSliderValue (mapTransparencySlider, mapTransparencyLevelLabel, Keys::SonarWindowTransparency, false);
    }
    else if (key == Keys::SonarWindowSize)
    {
        const auto size = (int) tree.getProperty (Keys::SonarWindowSize, -1);
        const auto buttons = getSizeButtons();
        if (size >= 0 && size < (int) buttons.size())
            for (int i = 0; i < (int) buttons.size(); ++i)
                buttons[(size_t) i]->setToggleState (i == size, juce::dontSendNotification);
    }
}

void SettingsSonarViewCon::applyEdgePanelShow()
{
    const auto enabled = static_cast<bool> (tree.getProperty (Keys::EnableSonar, false));
    // The ribbon counts as on only while Sonar is on too. The stored panel choice is merely masked
    // here, so it shows again once Sonar is enabled.
    const auto on = static_cast<bool> (tree.getProperty (Keys::EdgePanelShow, false)) && enabled;

    // Must stay silent: a notification would run onStateChange and store the masked value over the
    // user's choice.
    ribbonShowButton.setToggleState (on, juce::dontSendNotification);
    ribbonShowLabel.setVisible (enabled && ! on);

    const auto alpha = on ? 1.0f : 0.4f;
    setAll ({ &ribbonLocationLabel, &ribbonColorLabel }, alpha);
    for (auto* b : getLocationButtons())
        setAll ({ b }, alpha, on);
    for (auto* b : getSwatches())
        setAll ({ b }, alpha, on);

    resized();
    repaint();
}

void SettingsSonarViewCon::applyEnableSonar()
{
    const auto enabled = static_cast<bool> (tree.getProperty (Keys::EnableSonar, false));
    doSonarToggle.setToggleState (enabled, juce::dontSendNotification);

    const auto alpha = enabled ? 1.0f : 0.4f;
    setAll ({ &sonarTextButton, &mapSensitivitySlider, &mapTransparencySlider, &ribbonShowButton }, alpha, enabled);
    setAll ({ &mapSensitivityLabel, &mapTransparencyLabel, &mapSizeLabel, &ribbonSectionLabel, &ribbonLocationLabel,
              &ribbonColorLabel, &ribbonShowLabel },
            alpha);
    for (auto* b : getSizeButtons())
        setAll ({ b }, alpha, enabled);
    // These loops follow the Sonar switch alone. applyEdgePanelShow() below then applies the
    // stricter rule, so it has to come after them: with Sonar on and the ribbon off, a swatch goes
    // to 1.0 here and ends at 0.4, disabled.
    for (auto* b : getLocationButtons())
        setAll ({ b }, alpha, enabled);
    for (auto* b : getSwatches())
        setAll ({ b }, alpha, enabled);

    // The edge panel goes with the Sonar feature through the switch's click,
    // which writes both keys. A write here, in the reaction, would also run
    // when the user's settings are applied at start-up and override the
    // panel choice the user saved (and, in the running program, left the
    // panel off for a user with Sonar on).
    applyEdgePanelShow();
    repaint();
}

void SettingsSonarViewCon::visibilityChanged()
{
    // None of this page's own branches handles this key, so the call only gives followFrameKey() a
    // chance to refresh the frame.
    if (isVisible())
        valueTreePropertyChanged (tree, Keys::DriverUpdateMessage);
}

double SettingsSonarViewCon::invertWithinRange (const juce::Slider& slider, double value)
{
    // Uses the slider's range at the moment of the call, so a widget shown before a range change
    // stays stale until its key is applied again. Applying the function twice gives the value
    // back, apart from float rounding.
    const auto sum = (float) (slider.getMinimum() + slider.getMaximum());
    return (double) (sum - (float) value);
}

int SettingsSonarViewCon::getSensitivityFigure (double u)
{
    // A straight line through 1 at 0.634 and 100 at 0.944, with the fraction dropped: the middle,
    // 0.789, gives 50.5 and shows 50.
    return (int) ((u - 0.634) * 99.0 / (0.944 - 0.634) + 1.0);
}

int SettingsSonarViewCon::getTransparencyFigure (double u)
{
    // The same idea from 2 at 0.15 to 100 at 0.6: 0.3 gives about 34.67 and shows 34.
    return (int) ((u - 0.15) * 98.0 / (0.6 - 0.15) + 2.0);
}

void SettingsSonarViewCon::showSliderValue (juce::Slider& slider, juce::Label& figure, const juce::Identifier& key,
                                            bool sensitivity)
{
    const auto stored = static_cast<double> (tree.getProperty (key, 0.0));
    // Both the slider and the figure use the mirrored value. With a sensitivity range of 0.634 to
    // 0.944, a stored 0.7 becomes 0.878 and the figure reads 78.
    const auto u = invertWithinRange (slider, stored);
    slider.setValue (u, juce::dontSendNotification);
    const auto value = sensitivity ? getSensitivityFigure (u) : getTransparencyFigure (u);
    figure.setText (juce::String (value), juce::dontSendNotification);
    slider.repaint();
}

void SettingsSonarViewCon::setEdgePanelLocation (int edge)
{
    auto* window = getTopLevelComponent();
    const auto corner = window != nullptr ? window->getScreenPosition() : juce::Point<int>();
    const auto area = services.getUserAreaFor ? services.getUserAreaFor (corner) : juce::Rectangle<int>();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int right = x + w, bottom = y + h, cx = x + w / 2;

    juce::Array<juce::Rectangle<int>> areas;
    // Displays reporting an empty area are left out of the shared-edge test.
    if (services.getUserAreas)
        for (const auto& a : services.getUserAreas())
            if (a.getWidth() > 0 && a.getHeight() > 0)
                areas.add (a);
    // Written to the tree only, with no user setting, since it describes the current display
    // arrangement.
    tree.setProperty (Keys::PanelDisplayEdgeIsCommon, isDisplayEdgeShared (area, edge, areas), nullptr);

    const auto size = (int) tree.getProperty (Keys::SonarWindowSize, -1);
    // An unknown size counts as 0. `t` adds a margin of 20, so `right - t` keeps a window of side
    // `s` 20 away from the right edge.
    const int s = size == 0 ? 125 : size == 1 ? 175 : size == 2 ? 225 : 0;
    const int t = s + 20;

    const auto write = [this] (const juce::Identifier& treeKey, const juce::Identifier& userKey, int value)
    { setTreeAndUserProperty (tree, treeKey, userKey, value); };

    switch (edge)
    {
        // For an area of 1920 by 1040 at the origin and the medium size, `t` is 195: the ribbon
        // goes to x 835, y 0 and the Sonar window to x 863, y 20.
        case ScreenEdges::top:
            write (Keys::EdgePanelTopY, Keys::edge_panel_top_y, y);
            write (Keys::EdgePanelTopX, Keys::edge_panel_top_x, cx - 125);
            write (Keys::SonarWindowX, Keys::sonar_window_x, cx - t / 2);
            write (Keys::SonarWindowY, Keys::sonar_window_y, y + 20);
            break;
        // With the same numbers the ribbon goes to x 1920, y 148 and the Sonar window to x 1725, y
        // 173, as integer division drops the fractions.
        case ScreenEdges::right:
            write (Keys::EdgePanelRightX, Keys::edge_panel_right_x, right);
            write (Keys::EdgePanelRightY, Keys::edge_panel_right_y, y + h / 7);
            write (Keys::SonarWindowX, Keys::sonar_window_x, right - t);
            write (Keys::SonarWindowY, Keys::sonar_window_y, y + h / 6);
            break;
        case ScreenEdges::bottom:
            write (Keys::EdgePanelBottomX, Keys::edge_panel_bottom_x, cx - 125);
            write (Keys::EdgePanelBottomY, Keys::edge_panel_bottom_y, bottom);
            write (Keys::SonarWindowX, Keys::sonar_window_x, cx - t / 2);
            write (Keys::SonarWindowY, Keys::sonar_window_y, bottom - t);
            break;
        case ScreenEdges::left:
            write (Keys::EdgePanelLeftX, Keys::edge_panel_left_x, x);
            write (Keys::EdgePanelLeftY, Keys::edge_panel_left_y, y + h / 7);
            write (Keys::SonarWindowX, Keys::sonar_window_x, x + 20);
            write (Keys::SonarWindowY, Keys::sonar_window_y, y + h / 6);
            break;
        default:
            // An edge without a case writes no position and leaves the stored location unchanged.
            return;
    }

    // Comes after the positions, so that a listener reacting to the location already finds the new
    // coordinates in the tree.
    write (Keys::EdgePanelLocation, Keys::edge_panel_location, edge);
    setTreeAndUserProperty (tree, Keys::UseDefaultSonarLocation, Keys::use_default_sonar_location, false);
}

void SettingsSonarViewCon::setEdgePanelColor (int index)
{
    setTreeAndUserProperty (tree, Keys::EdgePanelColor, Keys::edge_panel_color, index);
}

// Stores the size alone; the window position that depends on it is computed again at the next
// choice of an edge.
void SettingsSonarViewCon::setSonarWindowSize (int size)
{
    setTreeAndUserProperty (tree, Keys::SonarWindowSize, Keys::sonar_window_size, size);
}

} // namespace ambiro
