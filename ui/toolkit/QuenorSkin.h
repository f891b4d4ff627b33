#pragma once

#include "ui/toolkit/DriverSkin.h"

#include <array>
#include <functional>

namespace ambiro
{

/** Marks the views of the skin Quenor. No operations, no data. */
class QuenorViewBase
{
public:
    virtual ~QuenorViewBase() = default;
};

/** The skin Quenor, the only skin: it builds the sixteen screen views, owns
    the skin's drawables for its lifetime and writes the internal notices.

    The screens live above the toolkit, so their builders come in through
    Services: a view without a builder is a QuenorTitledView, which shows the
    screen's title on the skin's background with the title bar and ribbon.

    Message thread only, except setInternalRibbonContent.
*/
class QuenorSkin final : public DriverSkin
{
public:
    using ScreenFactory = std::function<std::unique_ptr<ViewBase> (juce::ValueTree)>;

    struct Services
    {
        /** Builders of screen views by ViewId. */
        std::map<int, ScreenFactory> screens;

        /** Fills a fresh database from the downloaded resource file. */
        std::function<void (HeadsetDatabase&)> readHeadsetDatabase;

        /** Reads the tutorial database from the downloaded resource file. */
        std::function<void()> readTutorialDatabase;
    };

    explicit QuenorSkin (juce::ValueTree tree, Services services = {});
    ~QuenorSkin() override;

    /** The ViewIds in the order createViews builds them. */
    static const std::array<int, 16>& getViewOrder();

    void createViews (ViewMap& views, juce::ValueTree tree) override;
    void updateAllViewTexts (ViewMap& views) override;
    void loadResources (HeadsetDatabase& database, juce::ValueTree tree) override;

    /** The skin's alert-window look (a process-wide instance). */
    juce::LookAndFeel* getAlertWindowLookAndFeel (juce::ValueTree tree) override;
    void setInternalRibbonContent (juce::ValueTree tree, int kind) override;

private:
    Services services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSkin)
};

} // namespace ambiro
