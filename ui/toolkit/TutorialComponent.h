#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** One tile of the tutorials page: a thumbnail that opens the tutorial's
    address in the user's browser, with an optional title above it. The page
    fills the texts from a tutorial row and hands over the thumbnail.
    Message thread only, except setTutorials.
*/
class TutorialComponent : public juce::Component
{
public:
    /** Thumbnails larger than this on either side are refused (nothing drawn). */
    static constexpr int maximumThumbnailSide = 4096;

    explicit TutorialComponent (const juce::String& componentName);
    ~TutorialComponent() override;

    /** Decodes the encoded picture (any format the framework reads) and shows
        it on the thumbnail in its three states. Data that is no picture, or a
        picture above the size cap, leaves the thumbnail empty. Callable from
        any thread: the decode runs on the calling thread and the result is
        handed over under the message-manager lock.
    */
    void setTutorials (juce::MemoryBlock encodedThumbnail);

    /** Places the title (when shown) over the thumbnail. */
    void resized() override;

    juce::String name, url;
    juce::String category, description;
    juce::TextEditor titleEditor { "titleEditor" };
    bool showTitle = false;
    bool listed = true;
    juce::ImageButton thumbnailButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialComponent)
};

/** One group of tutorial tiles with its heading; the tutorials page lays it
    out. Message thread only.
*/
class TutorialSection : public juce::Component
{
public:
    explicit TutorialSection (const juce::String& componentName);

    void setText (const juce::String& newText);

    juce::String text;
    juce::Label titleLabel { "titleLabel" };
    juce::String category, description;
    int columns = 1;
    juce::OwnedArray<TutorialComponent> tiles;
    juce::Viewport viewport;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialSection)
};

} // namespace ambiro
