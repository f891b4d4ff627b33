/*
 * Gathers rows of images in memory and draws them into one RGB picture that is saved as a PNG.
 * Adding a row draws nothing. Writing goes over the rows twice, first to find the sheet's size and
 * then to paint, and both passes take their heights from the same helper so that they agree.
 * Writing leaves the rows as they are, so a sheet can be extended and written again.
 */
#pragma once

#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/QuenorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ambiro::test
{

/** Lays out rows of cells under column heads and writes the sheet as a PNG. */
class ContactSheet
{
public:
    /** A sheet written into the named folder of the artefact folder. */
    explicit ContactSheet (juce::String sheetTitle, juce::String folderName = "looks")
        : title (std::move (sheetTitle)), folder (std::move (folderName))
    {
    }

    // The heads may be fewer than the cells. A juce::Image shares its pixels when copied, so
    // drawing into an image after adding it can still change the sheet.
    void addRow (const juce::String& caption, juce::Colour background, std::vector<juce::Image> cells,
                 std::vector<juce::String> heads)
    {
        rows.push_back ({ caption, background, std::move (cells), std::move (heads) });
    }

    juce::File write (const juce::String& name) const
    {
        // One cell width serves the whole sheet, so columns line up across rows: a widest image of
        // 100 gives 120, and narrow images still get 60.
        constexpr int captionWidth = 230, padding = 10, headHeight = 18, titleHeight = 34;
        int cellWidth = 60, columns = 0;
        for (const auto& row : rows)
        {
            columns = juce::jmax (columns, (int) row.cells.size());
            for (const auto& cell : row.cells)
                cellWidth = juce::jmax (cellWidth, cell.getWidth() + 2 * padding);
        }

        int height = titleHeight;
        for (const auto& row : rows)
            height += headHeight + rowHeight (row) + 2 * padding;

        juce::Image sheet (juce::Image::RGB, captionWidth + columns * cellWidth, height, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2b2b2b));
        g.setColour (juce::Colours::white);
        g.setFont (getQuenorBoldFont (18.0f, 1));
        g.drawText (title, padding, 0, sheet.getWidth() - 2 * padding, titleHeight, juce::Justification::centredLeft);

        int y = titleHeight;
        for (const auto& row : rows)
        {
            // Must stay the same sum as in the height pass above, or the last rows run off the
            // sheet. Cells 50 high give 18 + 50 + 20 = 88.
            const int h = headHeight + rowHeight (row) + 2 * padding;
            g.setColour (row.background);
            g.fillRect (0, y, sheet.getWidth(), h);
            g.setColour (juce::Colour (0xff000000).withAlpha (0.3f));
            g.drawHorizontalLine (y, 0.0f, (float) sheet.getWidth());

            g.setColour (juce::Colours::white);
            g.setFont (getQuenorRegularFont (13.0f, 1));
            g.drawFittedText (row.caption, padding, y, captionWidth - 2 * padding, h, juce::Justification::centredLeft,
                              3);

            for (size_t i = 0; i < row.cells.size(); ++i)
            {
                const int x = captionWidth + (int) i * cellWidth;
                g.setColour (juce::Colours::white.withAlpha (0.6f));
                g.setFont (getQuenorRegularFont (11.0f, 1));
                g.drawText (i < row.heads.size() ? row.heads[i] : juce::String(), x, y + 2, cellWidth, headHeight,
                            juce::Justification::centred);

                // Images are drawn at the opacity of the current colour.
                const auto& cell = row.cells[i];
                g.setOpacity (1.0f);
                g.drawImageAt (cell, x + (cellWidth - cell.getWidth()) / 2, y + headHeight + padding);
            }

            y += h;
        }

        const auto file = getArtifactFolder().getChildFile (folder).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        // A juce::FileOutputStream appends to an existing file, so the old picture has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        // An empty File tells the caller that opening or encoding failed.
        if (! out.openedOk() || ! png.writeImageToStream (sheet, out))
            return {};

        return file;
    }

private:
    struct Row
    {
        juce::String caption;
        juce::Colour background;
        std::vector<juce::Image> cells;
        std::vector<juce::String> heads;
    };

    // The tallest cell decides, with 20 as the least height, which a row without cells gets too.
    static int rowHeight (const Row& row)
    {
        int h = 20;
        for (const auto& cell : row.cells)
            h = juce::jmax (h, cell.getHeight());
        return h;
    }

    juce::String title, folder;
    std::vector<Row> rows;
};

} // namespace ambiro::test
