// Contact sheets of the widgets, dialog boxes, the in-app message panel and
// the alert windows, in both themes and with English and Japanese texts. They
// are written as PNG artefacts for a person to look at; the test checks only
// that each sheet was written and that no cell came out blank.

#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/ContactSheet.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/DialogBox.h"
#include "ui/toolkit/Highlighter.h"
#include "ui/toolkit/InAppMessageComponent.h"
#include "ui/toolkit/LevelMeter.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/TrayComponent.h"
#include "ui/toolkit/TutorialComponent.h"

#include <BinaryData.h>

namespace ambiro
{
using namespace test;

namespace
{
constexpr int languages[] { UILanguages::english, UILanguages::japanese };

juce::Colour backgroundFor (int theme)
{
    return theme == UIThemes::dark ? juce::Colour (0xff141414) : QuenorPalette::grey55;
}

/** One widget in a sheet: its name and how to paint it in a language (the theme is in force). */
struct Widget
{
    juce::String name;
    // Returns the finished picture, so the widget itself may be a local that is gone before the
    // sheet is put together. Most entries ignore the language, because localise already reads the
    // installed table.
    std::function<juce::Image (int language)> paint;
};

/** A tour step as the home screen sets it up. */
template <typename Box>
void styleTourBox (Box& box, const juce::String& titleKey, const juce::String& messageKey)
{
    // A template because the tour, GIF and notification boxes are separate types that share these
    // member names. Callers style first and set the size afterwards, so the final layout sees the
    // texts and fonts.
    box.fillColour = juce::Colour (0xf0141414);
    box.outlineColour = juce::Colour (0xff3b3b3b);
    box.accentColour = juce::Colour (0xfff7b00b);
    box.coloursSet = true;
    box.titleColour = juce::Colours::white;
    box.messageColour = juce::Colour (0xffafafaf);
    box.messageTextEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    box.setFonts (getQuenorRegularFont (14.0f, 1), getQuenorBoldFont (18.0f, 1));
    // The message comes first here and the title second, the reverse of this function's own
    // parameters.
    box.setText (localise (messageKey), localise (titleKey));
    box.linkButton.setButtonText (localise ("HV_TOUR_LINK_BUTTON"));
    box.actionButton.setButtonText (localise ("HV_TOUR_ACTION_BUTTON"));
    box.closeButton.setButtonText (localise ("HV_TOUR_CLOSE_BUTTON"));
    // A fresh tree without properties, as this free function has no access to the fixture's.
    const juce::ValueTree tree { StateKeys::root };
    // A component doesn't own its look and feel, so nothing is deleted when the box replaces it or
    // is destroyed.
    box.linkButton.setLookAndFeel (getQuenorTertiaryLinkButtonLNF (tree));
    box.actionButton.setLookAndFeel (getQuenorPrimaryButtonLNF (tree));
    box.closeButton.setLookAndFeel (getQuenorSecondaryButtonLNF (tree));
    box.resized();
}

struct WidgetGallery : ::testing::Test
{
    // Language and theme are globals that writeSheet leaves at Japanese and light. Resetting them
    // in the destructor also covers a test that failed, so later tests start from English and
    // dark.
    ~WidgetGallery() override
    {
        installLocalisationTable (UILanguages::english);
        currentUITheme = UIThemes::dark;
        applyQuenorTheme();
    }

    // Adds one row per widget and theme with one cell per language. Four widgets make eight rows
    // and sixteen pictures, with all the dark rows ahead of the light ones.
    void writeSheet (const juce::String& name, const juce::String& title, const std::vector<Widget>& widgets)
    {
        ContactSheet sheet (title, "widgets");
        for (const int theme : { UIThemes::dark, UIThemes::light })
        {
            // The global and the tree property are both updated before the theme is applied, so
            // neither still holds the previous theme when it takes effect or when the widgets are
            // built.
            currentUITheme = theme;
            tree.setProperty (StateKeys::UITheme, theme, nullptr);
            applyQuenorTheme();

            for (const auto& widget : widgets)
            {
                std::vector<juce::Image> cells;
                std::vector<juce::String> heads;
                for (const int language : languages)
                {
                    // The table must be in place before painting, because the widgets fetch their
                    // texts inside paint, once for each cell.
                    installLocalisationTable (language);
                    tree.setProperty (StateKeys::UILanguage, language, nullptr);
                    cells.push_back (widget.paint (language));
                    heads.push_back (language == UILanguages::japanese ? "ja" : "en");
                    EXPECT_GT (countOpaquePixels (cells.back()), 0) << widget.name << " " << theme;
                }
                // The vectors are given away here, which is fine because the next widget starts
                // with new ones.
                sheet.addRow (widget.name + (theme == UIThemes::dark ? "\n(dark)" : "\n(light)"), backgroundFor (theme),
                              std::move (cells), std::move (heads));
            }
        }
        EXPECT_TRUE (sheet.write (name).existsAsFile()) << name;
    }

    // Declared before the skin, which is constructed from it; members are initialised in this
    // order.
    juce::ValueTree tree { StateKeys::root };
    QuenorSkin skin { tree };
};

// For components that don't cover their whole area: the theme's colour is laid down first, then
// the component is drawn over it with its children. The component needs its size beforehand, since
// the image takes its dimensions from it.
juce::Image onBackground (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST_F (WidgetGallery, Widgets)
{
    const std::vector<Widget> widgets {
        { "LevelMeter: 12 of 20, second level 4",
          [] (int)
          {
              LevelMeter meter ("meter");
              // At this height the segments are 14 pixels wide with gaps of 2, so 12 + 4 of them
              // take 16 * 16 - 2 = 254 of the 300 pixels.
              meter.setSize (300, 14);
              meter.fillColour = QuenorPalette::accent;
              meter.outlineColour = QuenorPalette::accent;
              meter.secondFillColour = QuenorPalette::grey3B;
              meter.secondOutlineColour = QuenorPalette::grey80;
              meter.setLevel (12);
              meter.setSecondLevel (4);
              return paintComponent (meter);
          } },
        { "LevelMeter: level 0 shows the digit",
          [] (int)
          {
              LevelMeter meter ("meter");
              meter.setSize (240, 14);
              meter.setLevel (0);
              return paintComponent (meter);
          } },
        { "Highlighter over a control",
          [] (int language)
          {
              juce::Component area;
              area.setSize (220, 90);
              juce::TextButton button (localise ("HV_TOUR_ACTION_BUTTON"));
              button.setLookAndFeel (getQuenorPrimaryButtonLNF (juce::ValueTree { StateKeys::root }));
              area.addAndMakeVisible (button);
              button.setBounds (25, 25, 170, 40);
              Highlighter highlighter ("highlighter");
              highlighter.colour = juce::Colour (0xfff7b00b);
              highlighter.lineThickness = 2.0f;
              highlighter.cornerSize = 8.0f;
              // Added after the button, so it is drawn on top of it. Its frame lies 20 pixels
              // inside the area and the button 25, which leaves 5 pixels between them on all four
              // sides.
              area.addAndMakeVisible (highlighter);
              highlighter.setBounds (area.getLocalBounds().expanded (0));
              auto image = onBackground (area, backgroundFor (currentUITheme));
              // The picture is already taken, so the button can let go of the shared look before
              // it is destroyed.
              button.setLookAndFeel (nullptr);
              juce::ignoreUnused (language);
              return image;
          } },
        { "TutorialComponent: titled tile",
          [] (int)
          {
              TutorialComponent tile ("tile");
              tile.showTitle = true;
              tile.titleEditor.setFont (getQuenorRegularFont (16.0f, 1));
              tile.titleEditor.setText (localise ("HV_TOUR_HEADSET_TITLE"));
              // Lets the background painted by onBackground show through behind the title.
              tile.titleEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
              tile.titleEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
              const juce::MemoryBlock gif (BinaryData::tutorial_animation_gif,
                                           (size_t) BinaryData::tutorial_animation_gifSize);
              tile.setTutorials (gif);
              // Comes after the picture, because setTutorials gives the button the picture's own
              // size. This layout puts the title in the top 150 / 6 = 25 pixels and the thumbnail
              // in the 125 below.
              tile.setSize (230, 150);
              return onBackground (tile, backgroundFor (currentUITheme));
          } },
    };
    writeSheet ("widgets", "Widgets", widgets);
}

TEST_F (WidgetGallery, DialogBoxesAndMessagePanel)
{
    const std::vector<Widget> widgets {
        { "TutorialDialogBox, pointer left",
          [] (int)
          {
              TutorialDialogBox box ("modesDialogBox");
              styleTourBox (box, "HV_TOUR_MODES_TITLE", "HV_TOUR_MODES_MESSAGE");
              box.pointerOnLeft = true;
              box.setSize (420, 210);
              return paintComponent (box);
          } },
        { "TutorialDialogBox, pointer on top, no link",
          [] (int)
          {
              TutorialDialogBox box ("settingsDialogBox ");
              styleTourBox (box, "HV_TOUR_SETTINGS_TITLE", "HV_TOUR_SETTINGS_MESSAGE");
              box.pointerOnTop = true;
              box.pointerShift = 0.0f;
              box.showLink = false;
              // The box's flag and the button's visibility are separate settings, and both are
              // switched off for this cell.
              box.linkButton.setVisible (false);
              box.cornerSize = 8.0f;
              box.setSize (420, 200);
              return paintComponent (box);
          } },
        { "TutorialDialogBoxWithGIF (frame 6)",
          [] (int)
          {
              TutorialDialogBoxWithGIF box ("headTrackingDialogBox", BinaryData::tutorial_animation_gif,
                                            (size_t) BinaryData::tutorial_animation_gifSize);
              styleTourBox (box, "HV_TOUR_HT_TITLE", "HV_TOUR_HT_MESSAGE");
              box.pointerOnBottom = true;
              box.setSize (492, 470);
              // A fixed frame keeps the cell the same from run to run, independent of how far the
              // animation has played.
              box.animation.gif->setCurrentFrame (6);
              return paintComponent (box);
          } },
        { "NotificationDialogBox",
          [] (int)
          {
              NotificationDialogBox box ("notificationDialogBox");
              styleTourBox (box, "HV_EXPO_NOHT_DIALOG_TITLE", "HV_EXPO_NOHT_DIALOG_MESSAGE");
              // Undoes two things styleTourBox has just set, the secondary button look and the
              // localised caption. With a null look the button falls back to that of its parent or
              // the default.
              box.closeButton.setLookAndFeel (nullptr);
              box.closeButton.setButtonText ("x");
              box.showPointer = false;
              box.setSize (360, 130);
              return paintComponent (box);
          } },
        { "InAppMessageComponent, pointer over it",
          [] (int)
          {
              InAppMessageComponent panel ("inAppMessageComponent");
              panel.setSize (280, 200);
              panel.contentArea = { 0, 0, 280, 200 };
              panel.closeButton.setButtonText ("x");
              panel.closeButton.setBounds (256, 6, 18, 18);
              // No pointer event is sent; the hovered state is produced by making the close button
              // opaque and visible directly.
              panel.closeButton.setAlpha (1.0f);
              panel.closeButton.setVisible (true);
              // The cast gives the braced list a single element type, since the promo code editor
              // is of a class derived from TextEditor.
              for (auto* editor :
                   { &panel.messageEditorTop, &panel.messageEditorBottom, (juce::TextEditor*) &panel.promoCodeEditor })
              {
                  editor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
                  // A TextEditor applies its font and text colour to text added later, so the
                  // editors are styled before the panel receives its texts below.
                  editor->setFont (getQuenorRegularFont (15.0f, 1));
                  editor->setJustification (juce::Justification::centred);
              }
              // Has to follow the loop, which would otherwise put the regular 15 point font back.
              panel.promoCodeEditor.setFont (getQuenorBoldFont (20.0f, 1));
              panel.setTopText (localise ("HV_TOUR_PERSONALIZE_TITLE"));
              panel.setPromoCode ("AMBIRO-2026");
              panel.setBottomText (localise ("HV_TOUR_PERSONALIZE_MESSAGE"));
              panel.setButtonText (localise ("HV_TOUR_ACTION_BUTTON"));
              panel.button.setLookAndFeel (getQuenorInAppMessageButtonLNF (juce::ValueTree { StateKeys::root }));
              panel.resized();
              auto image = paintComponent (panel);
              // Done after painting, so the look is still in use for the picture but released
              // before the panel goes.
              panel.button.setLookAndFeel (nullptr);
              return image;
          } },
    };
    writeSheet ("dialogs", "Dialog boxes and the in-app message panel", widgets);
}

TEST_F (WidgetGallery, AlertWindowsAndTrayMenu)
{
    // Alert windows take their look from the default, so it is replaced before the first one is
    // constructed.
    juce::LookAndFeel::setDefaultLookAndFeel (skin.getAlertWindowLookAndFeel (tree));
    const std::vector<Widget> widgets {
        { "LinkAlertWindow",
          [] (int)
          {
              LinkAlertWindow alert (localise ("HV_EXPO_NOHT_DIALOG_TITLE"), localise ("HV_EXPO_NOHT_DIALOG_MESSAGE"));
              const auto ok = localise ("WARN_STEREO_OK_BUTTON");
              alert.addButton (ok, 1);
              // The button is found by its text, so the same string is used to add it and to mark
              // it. It is fetched inside paint and therefore matches the cell's language.
              markPrimaryAlertButton (&alert, ok);
              return paintComponent (alert);
          } },
        { "VideoAlertWindow: the companion-application warning",
          [] (int)
          {
              VideoAlertWindow alert (localise ("WARN_TONKRA_TITLE"), localise ("WARN_TONKRA_MESSAGE"), 500);
              const auto ok = localise ("WARN_STEREO_OK_BUTTON");
              alert.addButton (ok, 1);
              alert.addButton (localise ("WARN_STEREO_DONT_REMIND_BUTTON"), 0);
              markPrimaryAlertButton (&alert, ok);
              // As with the GIF dialog, a chosen frame makes the picture repeatable.
              alert.video.gif->setCurrentFrame (8);
              return paintComponent (alert);
          } },
        { "Tray menu of the Sonar window",
          [this] (int)
          {
              // The view properties go in before buildMenu, as the tray reads the fixture's tree,
              // which is why this entry captures this.
              tree.setProperty (StateKeys::ViewState, 14, nullptr);
              tree.setProperty (StateKeys::PrevViewState, 3, nullptr);
              TrayComponent tray (tree, getQuenorTrayComponentLNF());
              tray.buildMenu();
              auto& look = *getQuenorTrayComponentLNF();
              const auto font = look.getPopupMenuFont();
              const int width = 260, rowHeight = 30;
              // Holds four rows, 120 pixels in all. A fifth menu entry would be drawn at y 120,
              // outside the image, so a longer menu needs a larger factor.
              juce::Image image (juce::Image::ARGB, width, rowHeight * 4, true);
              juce::Graphics g (image);
              look.drawPopupMenuBackground (g, width, image.getHeight());
              int y = 0;
              // The entries are drawn one by one through the look and feel, as showing the menu
              // would open a window of its own.
              for (juce::PopupMenu::MenuItemIterator it (tray.menu); it.next(); y += rowHeight)
              {
                  // setOrigin adds to the current origin, so it is undone after each row. Without
                  // that the rows would start at 0, 30, 90 and 180 and not at 0, 30, 60 and 90.
                  const juce::Graphics::ScopedSaveState save (g);
                  g.setOrigin (0, y);
                  g.setFont (font);
                  // Every entry is drawn as active and not as a separator, and the first is
                  // highlighted so that the sheet shows both states.
                  look.drawPopupMenuItem (g, { 0, 0, width, rowHeight }, false, true, y == 0, false, false,
                                          it.getItem().text, {}, nullptr, nullptr);
              }
              return image;
          } },
    };
    writeSheet ("alerts", "Alert windows and the tray menu", widgets);
    // The default look is global and came from this fixture's skin, so it is given up before the
    // skin is destroyed. Null brings back JUCE's own default.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace ambiro
