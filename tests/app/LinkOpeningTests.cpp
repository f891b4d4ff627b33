// Every place that opens a page in the browser, as the program wires it, with
// a hostile address: "$(...)" in the path and backticks in the query. A
// recording xdg-open first on PATH shows what the desktop would have been
// given; no shell may ever see the address, so no marker file appears.

#include "core/StateKeys.h"
#include "platform/ExternalUrl.h"
#include "tests/ui/home/HomeFixture.h"
#include "ui/settings/QuenorAutoUpdateView.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/DialogBox.h"
#include "ui/toolkit/HeadsetTiles.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/NotificationRibbons.h"
#include "ui/toolkit/TutorialComponent.h"
#include "web/InstallerDownload.h"

#include <cstdlib>
#include <functional>

namespace ambiro::test
{
namespace
{
namespace K = StateKeys;

// Each run of the recording script leaves its arguments in record, where waitForArguments finds
// them; the marker files lie in the same folder. PATH and the working directory belong to the
// whole process, so SetUp keeps the old values and TearDown puts them back.
class LinkOpening : public HomeScreen
{
protected:
    void SetUp() override
    {
        HomeScreen::SetUp();

        folder = makeUniqueTempFolder ("ambiro-links");
        record = folder.getChildFile ("arguments");

        // Records its argument count and each argument, NUL-separated.
        const auto script = folder.getChildFile ("xdg-open");
        // The script fills a .tmp file and renames it at the end, so record appears only when
        // complete and is never read half written. A NUL ends each argument because an address may
        // hold spaces or line breaks but no NUL. The file is written without a byte order mark,
        // since #! must be its very first bytes.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nout='" + record.getFullPathName()
                                                 + "'\nprintf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                                   "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                                                   "mv \"$out.tmp\" \"$out\"\n",
                                             false, false, "\n"));
        // Without the execute bit the search along PATH would pass over the script and go on to
        // the desktop's own xdg-open.
        ASSERT_TRUE (script.setExecutePermission (true));

        // The old PATH stays in place behind the new folder: the script itself needs it to find
        // mv.
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        oldWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        // Leaves the folder before it is deleted, or the process would be left in a directory that
        // is gone.
        oldWorkingDirectory.setAsCurrentWorkingDirectory();
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
        LookAndFeelSingletons::destroyAll();
        HomeScreen::TearDown();
    }

    // The file that command n of hostileLink would create, with n from 1 to 4.
    juce::File marker (int n) const { return folder.getChildFile ("ran-" + juce::String (n)); }

    /** An address that runs commands wherever a shell reads it. The space
        between command and file may be written as "${IFS}", which a shell
        reads as a space: a link from the web service must be a valid address
        (no raw spaces), and that form still runs in any shell.
    */
    juce::String hostileLink (const juce::String& space = " ") const
    {
        // Each command has a marker of its own, so a failure tells which form was run: 1 is $(...)
        // and 2 backticks in the path, 3 backticks and 4 $(...) in the query.
        return "https://example.org/help/$(touch" + space + marker (1).getFullPathName() + ")/page`touch" + space
               + marker (2).getFullPathName() + "`?q=`touch" + space + marker (3).getFullPathName() + "`&r=$(touch"
               + space + marker (4).getFullPathName() + ")";
    }

    /** The arguments of the next xdg-open run, or nothing when none came. */
    juce::StringArray waitForArguments()
    {
        // The script runs in another process, so its file may come late. A timeout is not reported
        // here: the load below fails and the caller gets an empty list.
        pumpMessagesUntil ([this] { return record.existsAsFile(); }, 8000);

        juce::MemoryBlock bytes;
        if (! record.loadFileAsData (bytes))
            return {};

        // Only the count line is taken from the text. The arguments are cut out of the raw bytes,
        // because a JUCE string ends at a NUL.
        const auto text = bytes.toString();
        const auto count = text.upToFirstOccurrenceOf ("\n", false, false).getIntValue();
        const auto* data = static_cast<const char*> (bytes.getData());
        // A character index can serve as a byte offset here because only digits precede the line
        // break: "1\n" gives 1 + 1 = 2, where the first argument starts.
        auto offset = (size_t) text.indexOfChar ('\n') + 1;
        juce::StringArray arguments;

        while (offset < bytes.getSize())
        {
            // Bounded by the bytes left, so a missing last NUL cannot lead past the block. For
            // "1\nabc" and its NUL, 6 bytes in all, the length at offset 2 is 3 and the next
            // offset is 6, which ends the loop.
            const auto length = strnlen (data + offset, bytes.getSize() - offset);
            arguments.add (juce::String::fromUTF8 (data + offset, (int) length));
            offset += length + 1;
        }

        // The shell's own count checks the parsing: an argument lost or split here shows as a
        // difference.
        EXPECT_EQ (count, arguments.size());
        return arguments;
    }

    juce::File folder, record, oldWorkingDirectory;
    juce::String oldPath;
};

/** The button of a component whose caption is the given text. */
juce::Button* findButton (juce::Component& parent, const juce::String& caption)
{
    // Looks at direct children only; the first with exactly this caption wins.
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == caption)
            return button;
    return nullptr;
}
} // namespace

TEST_F (LinkOpening, EveryPlaceHandsTheAddressToXdgOpenAsOneArgumentWithoutAShell)
{
    const auto link = hostileLink();
    // Escaped as a parameter value, the @ becomes %40. The link already has a query, so the email
    // is joined on with & and not with a question mark.
    const auto email = "&email=" + juce::URL::addEscapeChars ("player.one@example.com", true);

    struct Place
    {
        const char* what;
        std::function<void()> open;
        juce::String expected;
    };

    // A triggered click is posted as a message and arrives after open has returned. The component
    // must live until then, or the click is lost with it; the home screens are held by view
    // instead.
    std::unique_ptr<juce::Component> keptAlive;

    const std::vector<Place> places {
        { "home: an in-app message's call to action, without the store view",
          [&]
          {
              HomeViewCon::Services services = makeServices();
              // The default opener replaces the one from the fixture, so the address travels the
              // whole way to xdg-open.
              services.openUrl = HomeViewCon::Services::makeDefault().openUrl;
              services.hasStoreView = [] { return false; };
              view = std::make_unique<QuenorHomeView> (tree, std::move (services));
              InAppMessage message;
              message.ctaLink = hostileLink ("${IFS}");
              view->openInAppMessageLink (message);
          },
          hostileLink ("${IFS}") + email },
        { "home: a social button",
          [&]
          {
              HomeViewCon::Services services = makeServices();
              services.openUrl = HomeViewCon::Services::makeDefault().openUrl;
              view = std::make_unique<QuenorHomeView> (tree, std::move (services));
              view->discordButton.triggerClick();
          },
          "https://discord.gg/ambiro" },
        { "the notification ribbon's address button",
          [&]
          {
              auto ribbon = std::make_unique<NotificationRibbonInternal> ("notificationRibbonInternal");
              ribbon->tree = tree;
              tree.addListener (ribbon.get());
              tree.setProperty (K::TEMP_internalRibbonShowURLButton, true, nullptr);
              tree.setProperty (K::TEMP_internalRibbonButtonText, "Open the page", nullptr);
              tree.setProperty (K::TEMP_internalRibbonActionButtonURL, link, nullptr);
              ribbon->primeFromTree();
              pumpMessages (50);
              // The ribbon is destroyed later through keptAlive, and the tree must not keep a
              // listener that is gone.
              tree.removeListener (ribbon.get());
              auto* button = findButton (*ribbon, "Open the page");
              // A failed assertion leaves just this lambda; the test goes on and then also fails
              // for want of arguments.
              ASSERT_NE (button, nullptr);
              button->triggerClick();
              keptAlive = std::move (ribbon);
          },
          link },
        { "an alert window's link",
          [&]
          {
              auto alert = std::make_unique<LinkAlertWindow> ("Title", "Message");
              alert->setLinkUrl (link);
              alert->area.link.triggerClick();
              keptAlive = std::move (alert);
          },
          link },
        { "a dialog box's link",
          [&]
          {
              auto box = std::make_unique<DialogBox> ("box");
              box->setLink ("More", link);
              box->linkButton.triggerClick();
              keptAlive = std::move (box);
          },
          link },
        { "a headset tile's offer button",
          [&]
          {
              HeadsetRecord headset;
              headset.uid.value = "hs-1";
              headset.name.value = "Headset";
              headset.onSale.value = true;
              headset.salesText.value = "Deal";
              headset.salesLink.value = link.toStdString();
              auto tile = std::make_unique<HeadsetComponent> (headset);
              ASSERT_NE (tile->getPromoButton(), nullptr);
              tile->getPromoButton()->triggerClick();
              keptAlive = std::move (tile);
          },
          link },
        { "a tutorial's thumbnail",
          [&]
          {
              auto tutorial = std::make_unique<TutorialComponent> ("tutorial");
              tutorial->url = link;
              tutorial->thumbnailButton.triggerClick();
              keptAlive = std::move (tutorial);
          },
          link },
        { "the update page's download page, after the download failed",
          [&]
          {
              tree.setProperty (K::DriverUpdateURL, link, nullptr);
              auto page = std::make_unique<QuenorAutoUpdateView> (tree);
              // Nothing is clicked here: showing the page has to be enough for the address to
              // arrive once the download has failed.
              page->setVisible (true);
              keptAlive = std::move (page);
          },
          link },
        { "the installer update's fallback",
          [&]
          {
              std::atomic<double> progress { 0.0 };
              std::atomic<bool> cancel { false };
              // The outcome stays failed although the browser receives the address: handing over
              // the link does not count as an update.
              EXPECT_EQ (downloadAndLaunchInstaller (link, progress, cancel, nullptr),
                         InstallerUpdateOutcome::failed);
          },
          link },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        // A record left by the previous place would end the wait at once and be taken for this
        // one's.
        record.deleteFile();
        for (int n = 1; n <= 4; ++n)
            marker (n).deleteFile();

        place.open();

        const auto arguments = waitForArguments();
        EXPECT_EQ (arguments.size(), 1);
        EXPECT_EQ (arguments.joinIntoString ("\n").toStdString(), place.expected.toStdString());
        // Leaves time for a shell started on the side to create its markers before they are looked
        // for.
        pumpMessages (100);
        keptAlive.reset();
        view.reset();

        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE (marker (n).exists()) << "a shell ran the address: " << marker (n).getFileName();
    }
}

TEST_F (LinkOpening, AddressesThatAreNoWebPageNeverReachTheDesktop)
{
    // Each place refuses them through the same opener: a file, another
    // program's scheme, a line break that would start a second argument.
    for (const auto* address : { "file:///usr/bin/xterm", "javascript:alert(1)", "xterm",
                                 "https://example.org/\n/usr/bin/xterm" })
    {
        SCOPED_TRACE (address);
        DialogBox box ("box");
        box.setLink ("More", address);
        box.linkButton.triggerClick();

        TutorialComponent tutorial ("tutorial");
        tutorial.url = address;
        tutorial.thumbnailButton.triggerClick();

        HomeViewCon::Services::makeDefault().openUrl (address);
        // The clicks are posted, so box and tutorial must stay in scope while messages are pumped.
        // An absence cannot be waited for, hence the fixed time. The record is not cleared between
        // addresses: once one slips through, the later ones fail too.
        pumpMessages (200);
        EXPECT_FALSE (record.exists());
    }
}

} // namespace ambiro::test
