#pragma once

#include "ui/settings/SettingsTutorialsView.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's tutorials page (`ViewId` 7): the search field beside the
    headline, the genre bar and the two-column grid of tiles with their
    titles. Every row of the grid has its full height, however many there
    are. 620 x 617. Message thread only.
*/
class QuenorSettingsTutorialsView final
    : public SettingsTutorialsViewCon
    , public QuenorViewBase
{
public:
    QuenorSettingsTutorialsView (juce::ValueTree tree, Services services);
    ~QuenorSettingsTutorialsView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The grid's height for that many tiles with titles m high: every row full size. */
    static int gridHeight (int tileCount, int titleHeight);

private:
    void tilesChanged() override;
    void styleTutorials();
    int headlineTextWidth() const;

    QuenorScrollBarLNF scrollLook;
    QuenorTextEditorLNF tileTitleLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsTutorialsView)
};

} // namespace ambiro
