// The update page against the loopback web server: progress, the signed
// installer started and the program asked to quit, the error with the download
// page in the browser, leaving during the download, and the page's looks in
// both themes and languages (PNG artefacts and a contact sheet: look at them).

#include "core/AppPaths.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/web/WebTestSupport.h"
#include "ui/settings/QuenorAutoUpdateView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/InstallerDownload.h"

#include <mutex>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
/** What the page handed outside the program. */
struct Outside
{
    AutoUpdateViewCon::Services services()
    {
        AutoUpdateViewCon::Services s;
        s.openBrowser = [this] (const juce::String& url)
        {
            const std::lock_guard<std::mutex> guard (lock);
            browser.add (url);
            return true;
        };
        s.requestQuit = [this] { ++quitRequests; };
        return s;
    }

    juce::StringArray getBrowser()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return browser;
    }

    std::mutex lock;
    juce::StringArray browser;
    int quitRequests = 0;
};

juce::StringArray tempFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "temp_*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    return names;
}

class UpdatePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        marker = makeUniqueTempFolder ("ambiro-update-page").getChildFile ("ran");

        // A shell script long enough for the progress to be seen on its way.
        installer = "#!/bin/sh\n" + juce::String::repeatedString ("# padding padding padding padding\n", 600)
                    + "echo \"ran $1 $2\" > '" + marker.getFullPathName() + "'\n";

        auto configured = getWebServiceSettings();
        configured.installerPublicKey = keys.publicHex();
        setWebServiceSettings (configured);

        // An installer started by an earlier test stays until the next start-up's clean-up.
        for (const auto& name : tempFilesIn (AppPaths::getDataFolder()))
            AppPaths::getDataFolder().getChildFile (name).deleteFile();

        state.setProperty (Keys::UITheme, 1, nullptr);
        state.setProperty (Keys::ViewState, (int) autoUpdateView, nullptr);
        state.setProperty (Keys::PrevViewState, (int) homeView, nullptr);
    }

    void TearDown() override
    {
        page.reset();
        pumpMessages (20);
        marker.getParentDirectory().deleteRecursively();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    /** The installer and its signature, dripped at the given pace. */
    void serveInstaller (int bytesPerStep, double interval)
    {
        const auto signature = keys.sign (installer);
        server.setScript (obj (
            { { "rules",
                list ({ obj ({ { "path", "/installer" },
                               { "responses", list ({ obj ({ { "body", installer },
                                                             { "drip", obj ({ { "bytes", bytesPerStep },
                                                                              { "interval", interval } }) } }) }) } }),
                        obj ({ { "path", "/installer.sig" },
                               { "responses", list ({ obj ({ { "body", juce::Base64::toBase64 (
                                                                           signature.getData(),
                                                                           signature.getSize()) } }) }) } }) }) } }));
    }

    /** Shows a fresh page for the address, as the main component does. */
    QuenorAutoUpdateView& show (const juce::String& address, bool required = false)
    {
        state.setProperty (Keys::DriverUpdateURL, address, nullptr);
        state.setProperty (Keys::TEMP_DriverUpdateRequired, required, nullptr);
        page = std::make_unique<QuenorAutoUpdateView> (state, outside.services());
        page->setVisible (true);
        return *page;
    }

    juce::String statusText() const { return page->autoUpdateComponent.statusTextEditor.getText(); }

    juce::Colour statusColour() const
    {
        return page->autoUpdateComponent.statusTextEditor.findColour (juce::TextEditor::textColourId);
    }

    bool waitUntilEnded()
    {
        return pumpMessagesUntil ([this] { return ! page->isUpdateRunning(); }, 30000);
    }

    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    KeyPair keys;
    juce::File marker;
    juce::String installer;
    juce::ValueTree state { Keys::root };
    QuenorSkin skin { state };
    Outside outside;
    std::unique_ptr<QuenorAutoUpdateView> page;
};
} // namespace

TEST_F (UpdatePageTest, ShowsTheProgressThenStartsTheSignedInstallerAndQuits)
{
    serveInstaller (1500, 0.1);
    show (server.urlFor ("installer"));

    // Part way: a whole percentage in white, and the bar moving.
    ASSERT_TRUE (pumpMessagesUntil (
        [this]
        {
            const auto p = page->autoUpdateComponent.progress;
            return p > 0.0 && p < 1.0 && statusText().contains ("%");
        },
        20000));
    EXPECT_EQ (statusColour(), QuenorPalette::white);
    EXPECT_TRUE (statusText().startsWith ("Update ")) << statusText();
    pumpMessages (150); // the bar takes the value on its own timer
    saveComponentScreenshot (*page, "update-page-run-progress");

    ASSERT_TRUE (waitUntilEnded());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return outside.quitRequests > 0; }));
    EXPECT_EQ (outside.quitRequests, 1);
    EXPECT_EQ (statusText(), localiseWithArgument ("AU_PROGRESS_MESSAGE_", "100"));
    EXPECT_EQ (page->autoUpdateComponent.progress, 1.0);
    saveComponentScreenshot (*page, "update-page-run-done");

    ASSERT_TRUE (pumpMessagesUntil ([this] { return marker.loadFileAsString().endsWithChar ('\n'); }));
    EXPECT_EQ (marker.loadFileAsString().trim(), "ran /SILENT /NORESTART");
    EXPECT_TRUE (outside.getBrowser().isEmpty());
}

TEST_F (UpdatePageTest, AFailedUpdateShowsTheErrorAndOpensTheDownloadPage)
{
    const auto port
        = server.getBaseUrl().fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);

    struct Case
    {
        const char* what;
        juce::String address, expectedBrowser;
        bool keyConfigured;
    };

    const std::vector<Case> cases {
        { "no such file", server.urlFor ("missing"), server.urlFor ("missing"), true },
        { "no key configured", server.urlFor ("installer"), server.urlFor ("installer"), false },
        { "no scheme", "127.0.0.1:" + port + "/installer", "https://127.0.0.1:" + port + "/installer", true },
    };

    for (const auto& c : cases)
    {
        serveInstaller (100000, 0.0);
        auto configured = getWebServiceSettings();
        configured.installerPublicKey = c.keyConfigured ? keys.publicHex() : juce::String();
        setWebServiceSettings (configured);
        outside.browser.clear();

        show (c.address);
        ASSERT_TRUE (waitUntilEnded()) << c.what;
        ASSERT_TRUE (pumpMessagesUntil ([this] { return statusColour() == QuenorPalette::red; })) << c.what;

        EXPECT_EQ (statusText(), localise ("AU_STATUS_EDITOR_ERROR")) << c.what;
        EXPECT_EQ (outside.getBrowser(), juce::StringArray (c.expectedBrowser)) << c.what;
        EXPECT_EQ (outside.quitRequests, 0) << c.what;
        EXPECT_FALSE (getDownloadTimer().isTimerRunning()) << c.what;
        EXPECT_TRUE (tempFilesIn (AppPaths::getDataFolder()).isEmpty()) << c.what;
    }

    saveComponentScreenshot (*page, "update-page-run-error");
    EXPECT_FALSE (marker.exists());
}

TEST_F (UpdatePageTest, BackDuringTheDownloadLeavesAndNothingFollows)
{
    // About twenty seconds of dripping: the back button must end it long before.
    serveInstaller (100, 0.1);
    state.setProperty (Keys::ViewState, (int) autoUpdateView, nullptr);
    show (server.urlFor ("installer"));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return page->autoUpdateComponent.progress > 0.0; }, 20000));

    page->backButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return (int) state.getProperty (Keys::ViewState) == homeView; }));
    ASSERT_TRUE (waitUntilEnded());

    // Whatever was still on its way to the page: no error, no browser, no installer, no quit.
    pumpMessages (300);
    EXPECT_NE (statusText(), localise ("AU_STATUS_EDITOR_ERROR"));
    EXPECT_TRUE (outside.getBrowser().isEmpty());
    EXPECT_EQ (outside.quitRequests, 0);
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (tempFilesIn (AppPaths::getDataFolder()).isEmpty());

    // Shown again, the page starts a fresh download despite the flag the back button raised.
    serveInstaller (100000, 0.0);
    page->setVisible (false);
    page->setVisible (true);
    ASSERT_TRUE (waitUntilEnded());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return outside.quitRequests == 1; }));
}

TEST_F (UpdatePageTest, WhatTheShownPageOffers)
{
    struct Case
    {
        bool required;
        juce::String address;
    };

    // No update announced (an empty address): nothing is fetched or opened.
    for (const auto& c : { Case { false, {} }, Case { true, {} } })
    {
        auto& shown = show (c.address, c.required);
        EXPECT_EQ (shown.backButton.isVisible(), ! c.required);
        EXPECT_EQ (shown.logoButton.isVisible(), c.required);
        EXPECT_FALSE (shown.isUpdateRunning());
        EXPECT_EQ (statusText(), localise ("AU_STATUS_EDITOR_DEFAULT"));
    }

    pumpMessages (200);
    EXPECT_TRUE (server.getRequests().isEmpty());
    EXPECT_TRUE (outside.getBrowser().isEmpty());

    // A progress report of 42 reads as 42 in white, whatever came before.
    page->showError();
    page->showProgress (42);
    EXPECT_EQ (statusText(), localiseWithArgument ("AU_PROGRESS_MESSAGE_", "42"));
    EXPECT_TRUE (statusText().contains ("42"));
    EXPECT_EQ (statusColour(), QuenorPalette::white);
    EXPECT_DOUBLE_EQ (page->autoUpdateComponent.progress, 0.42);

    // The page's close button: with no tray icon to bring the window back it
    // minimises the window (which stays Visible), or quits when the user chose so.
    {
        juce::DocumentWindow window ("main", juce::Colours::black, 0);
        window.setContentNonOwned (page.get(), true);
        window.setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([&window] { return window.getPeer() != nullptr; }));

        page->closeWindowButton.triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&window] { return window.isMinimised(); }, 3000));
        EXPECT_TRUE ((bool) state.getProperty (Keys::Visible, true));
        EXPECT_EQ (outside.quitRequests, 0);
        window.clearContentComponent();
    }

    state.setProperty (Keys::CloseOnX, true, nullptr);
    page->closeWindowButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([this] { return outside.quitRequests == 1; }));
}

TEST_F (UpdatePageTest, ThePanelFrameFollowsTheTheme)
{
    // Theme 0 is square: its corner is the outline. Theme 1 is rounded: its corner is empty.
    for (const int theme : { 0, 1 })
    {
        state.setProperty (Keys::UITheme, theme, nullptr);
        AutoUpdateComponent panel (state, "autoUpdateComponent");
        panel.setSize (470, 154);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

        const auto corner = image.getPixelAt (0, 0);
        const auto middleOfEdge = image.getPixelAt (235, 0);
        EXPECT_EQ (middleOfEdge, QuenorPalette::grey3B.withAlpha (middleOfEdge.getAlpha())) << theme;

        if (theme == 0)
            EXPECT_EQ (corner, QuenorPalette::grey3B) << theme;
        else
            EXPECT_EQ (corner.getAlpha(), 0) << theme;
    }
}

TEST_F (UpdatePageTest, GalleryInBothThemesAndLanguages)
{
    juce::StringArray pictures;

    for (const int theme : { 1, 0 })
        for (const int language : { UILanguages::english, UILanguages::japanese })
            for (const juce::String stage : { "progress", "done", "error" })
            {
                state.setProperty (Keys::UITheme, theme, nullptr);
                state.setProperty (Keys::UILanguage, language, nullptr);
                installLocalisationTable (language);
                applyQuenorThemeFromState (state);

                auto& shown = show ({}, stage == "error" && theme == 0);

                if (stage == "progress")
                    shown.showProgress (42);
                else if (stage == "done")
                    shown.showProgress (100);
                else
                    shown.showError();

                // The bar takes the new value on its own timer.
                pumpMessages (150);

                const auto name = "update-page-" + stage + "-" + (theme == 1 ? "dark" : "light") + "-"
                                  + (language == UILanguages::english ? "english" : "japanese");
                const auto file = saveComponentScreenshot (shown, name);
                ASSERT_TRUE (file.existsAsFile()) << name;
                pictures.add (file.getFullPathName());

                // Every text is inside the panel, and the information text shows all of its lines.
                auto& panel = shown.autoUpdateComponent;
                for (auto* child : std::initializer_list<juce::Component*> {
                         &panel.headlineLabel, &panel.progressBar, &panel.statusTextEditor, &panel.infoTextEditor })
                    EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << name;
                EXPECT_LE (panel.infoTextEditor.getTextHeight(), panel.infoTextEditor.getHeight()) << name;
                EXPECT_LE (panel.statusTextEditor.getTextHeight(), panel.statusTextEditor.getHeight()) << name;
            }

    EXPECT_EQ (writeContactSheet (pictures, 6, "310x309+4+4", "update-page-contact-sheet.png"), juce::String());

    page.reset();
    LookAndFeelSingletons::destroyAll();
}

} // namespace ambiro::test
