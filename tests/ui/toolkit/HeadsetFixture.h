/*
 * Builds a headset database in memory from nothing but index arithmetic, so the same arguments
 * give the same brands, names, tags and bytes on each run. makeFixtureDatabase fills the brands
 * first, then deals the headsets out over them, and calls the picture, logo and EQ generators when
 * assets are asked for. toDatabaseFileText turns a finished database into rows of text for code
 * that reads the stored form. Names, uids and hues all derive from positions in the arrays below,
 * so reordering or resizing those changes the generated data.
 */
#pragma once

// A generated headset database for the chooser's tests, pictures and
// benchmarks: a few dozen invented brands, hundreds of headsets, each with a
// small picture drawn here and stand-in EQ responses. Nothing is committed
// but this generator.

#include "core/HeadsetDatabase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro::test
{

// The position in this list gives a brand its uid and its hue. The 20 entries also matter to the
// stride of 7 in makeFixtureDatabase: a length divisible by 7 would leave some brands without
// headsets.
inline const juce::StringArray fixtureBrandNames { "Arden Acoustics", "Borealis",   "Calder Sound", "Dunmore",
                                                   "Everly Labs",     "Fenwick",    "Galena",       "Harrow Audio",
                                                   "Istra",           "Juniper",    "Kestrel",      "Larkspur",
                                                   "Merrow",          "Norhaven",   "Orrin",        "Pellham",
                                                   "Quarry",          "Rowan & Co", "Selby",        "Other Headsets" };

// Indexed with a literal 4 below, and the picture key assumes 4 as well, so a change of length has
// to be made there too. The tags depend on a literal 6 in the same way.
inline const char* const fixtureTypes[] { "Over-ear", "On-ear", "In-ear", "Earbuds" };
inline const char* const fixtureTags[] { "wireless", "gaming", "usb", "studio", "noise cancelling", "open back" };

/** A picture of a headset (band and two cups) in the hue, as PNG bytes. */
inline juce::MemoryBlock makeHeadsetPicture (float hue, int size = 106)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The inner block ends the Graphics before the image is encoded, so the drawing is
        // finished by then.
        juce::Graphics g (image);
        const auto s = (float) size;
        const juce::Colour colour (hue, 0.55f, 0.85f, 1.0f);
        juce::Path band;
        // Angles run clockwise from the top, so -1.6 to 1.6 radians is a little over the upper
        // half of the ellipse. Its ends lie near x = 0.17 and 0.83 of the size, inside the two
        // cups drawn over them.
        band.addCentredArc (s * 0.5f, s * 0.55f, s * 0.33f, s * 0.36f, 0.0f, -1.6f, 1.6f, true);
        g.setColour (colour.darker (0.4f));
        g.strokePath (band,
                      juce::PathStrokeType (s * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour);
        g.fillRoundedRectangle (s * 0.10f, s * 0.50f, s * 0.20f, s * 0.32f, s * 0.06f);
        g.fillRoundedRectangle (s * 0.70f, s * 0.50f, s * 0.20f, s * 0.32f, s * 0.06f);
        g.setColour (colour.brighter (0.5f));
        g.fillEllipse (s * 0.14f, s * 0.58f, s * 0.08f, s * 0.16f);
        g.fillEllipse (s * 0.78f, s * 0.58f, s * 0.08f, s * 0.16f);
    }

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A brand logo: the brand's initial in a circle, as SVG. */
inline juce::MemoryBlock makeBrandLogo (const juce::String& name, float hue)
{
    // Without alpha the colour comes out as six hex digits, the form that follows the # in the
    // SVG.
    const auto colour = juce::Colour (hue, 0.6f, 0.7f, 1.0f).toDisplayString (false);
    const auto svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 30\">"
                     "<circle cx=\"15\" cy=\"15\" r=\"13\" fill=\"#"
                     + colour + "\"/><text x=\"15\" y=\"20\" font-size=\"14\" text-anchor=\"middle\" fill=\"#ffffff\">"
                     + name.substring (0, 1) + "</text></svg>";
    // The byte count leaves out the terminating null, so the block holds the SVG text alone.
    return { svg.toRawUTF8(), svg.getNumBytesAsUTF8() };
}

/** Stand-in EQ response bytes (the chooser only checks that they are there). */
inline juce::MemoryBlock makeEqBytes (int seed)
{
    juce::MemoryBlock bytes (64);
    // Seed 1 gives 31, 32 and so on up to 94; the mask keeps values within 0 to 127, so seed 4
    // runs 124 to 127 and then goes on from 0.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) ((seed * 31 + (int) i) & 0x7f);
    return bytes;
}

inline std::string utf8 (const juce::String& s)
{
    return s.toStdString();
}

// Zero padding makes text order equal number order up to 9999: 7 becomes "hs-0007".
inline juce::String fixtureHeadsetUid (int index)
{
    return "hs-" + juce::String (index).paddedLeft ('0', 4);
}

inline juce::String fixtureBrandUid (int index)
{
    return "br-" + juce::String (index).paddedLeft ('0', 2);
}

/** The database: headsetCount headsets spread over the brands; with assets,
    every picture, logo and EQ blob is filled.
*/
inline HeadsetDatabase makeFixtureDatabase (int headsetCount, bool withAssets)
{
    HeadsetDatabase database;
    database.version.value = "2026.12.1";

    for (int b = 0; b < fixtureBrandNames.size(); ++b)
    {
        BrandRecord brand;
        brand.name.value = utf8 (fixtureBrandNames[b]);
        brand.uid.value = utf8 (fixtureBrandUid (b));
        if (withAssets)
            brand.pictureData = makeBrandLogo (fixtureBrandNames[b], (float) b / (float) fixtureBrandNames.size());
        database.brands.push_back (brand);
    }

    // Pictures are shared per brand and type, so that generating hundreds stays quick.
    std::map<int, juce::MemoryBlock> pictures;

    for (int i = 0; i < headsetCount; ++i)
    {
        // 7 and 20 share no factor, so any 20 headsets in a row touch each brand once: 0, 7, 14,
        // 1, 8 and so on.
        const auto b = (i * 7) % fixtureBrandNames.size();
        const auto model = i / fixtureBrandNames.size();
        HeadsetRecord headset;
        const auto brandName = fixtureBrandNames[b];
        // Takes the brand's first word, or the whole name if it has no space. Headset 23 has b = 1
        // and model = 1, which makes "Borealis B123". The letter wraps after Z, but the number
        // keeps names distinct.
        headset.name.value
            = utf8 (brandName.upToFirstOccurrenceOf (" ", false, false) + " "
                    + juce::String::charToString ((juce::juce_wchar) ('A' + model % 26)) + juce::String (100 + i));
        headset.brand.value = utf8 (brandName);
        headset.type.value = fixtureTypes[i % 4];
        // The second tag moves on once per six headsets, so both can be the same: headset 7 is
        // tagged "gaming" twice.
        headset.metadata.value = { fixtureTags[i % 6], fixtureTags[(i / 6) % 6] };
        headset.uid.value = utf8 (fixtureHeadsetUid (i));
        headset.detail.value = utf8 ("A " + juce::String (fixtureTypes[i % 4]).toLowerCase()
                                     + " headset with a tuned correction for games and films.");
        headset.onSale.value = i % 9 == 0;
        headset.salesText.value = i % 9 == 0 ? "On offer" : "";
        headset.salesLink.value = i % 9 == 0 ? "https://store.example.org/offer" : "";

        if (withAssets)
        {
            // Brand and type both follow from i modulo 20, so each brand has headsets of one type
            // and at most 20 pictures are drawn, however large headsetCount is.
            const auto key = b * 4 + i % 4;
            if (pictures.count (key) == 0)
                pictures[key]
                    = makeHeadsetPicture ((float) b / (float) fixtureBrandNames.size() + 0.02f * (float) (i % 4));
            headset.pictureData = pictures[key];
            // The right ear of headset i has the bytes of the left ear of headset i + 1, so the
            // two ears of one headset differ.
            headset.leftCorrectionData = makeEqBytes (i);
            headset.rightCorrectionData = makeEqBytes (i + 1);
        }

        database.headsets.push_back (headset);
    }

    // Counted after both loops, so the totals agree with the vectors.
    database.brandCount = (int) database.brands.size();
    database.headsetCount = (int) database.headsets.size();
    return database;
}

/** The database as a stored "resources.dat" text (without the blobs). */
inline juce::String toDatabaseFileText (const HeadsetDatabase& database)
{
    juce::StringArray lines;
    // Values go in unescaped. The fixture's own texts hold no commas or line breaks, which keeps
    // each row at four fields.
    const auto row = [&lines] (const juce::String& key, const juce::String& type, const juce::String& value)
    { lines.add (key + "," + type + "," + value + ",0"); };

    row ("ver", "s", database.version.value);
    row ("num_brands", "i", juce::String ((int) database.brands.size()));
    row ("num_headsets", "i", juce::String ((int) database.headsets.size()));

    for (size_t i = 0; i < database.brands.size(); ++i)
    {
        // Prefixes alternate, so brands 0 and 2 both write "b0." keys. Neighbouring records differ
        // in prefix, and the order of the rows is what tells records apart.
        const auto group = juce::String (i % 2 == 0 ? "b0." : "b1.");
        row (group + "name", "s", database.brands[i].name.value);
        row (group + "uid", "s", database.brands[i].uid.value);
    }

    // The sale fields are not written, so the text carries less than the database it came from.
    for (size_t i = 0; i < database.headsets.size(); ++i)
    {
        const auto& h = database.headsets[i];
        const auto group = juce::String (i % 2 == 0 ? "m0." : "m1.");
        row (group + "name", "s", h.name.value);
        row (group + "brand", "s", h.brand.value);
        row (group + "type", "s", h.type.value);
        juce::StringArray tags;
        for (const auto& tag : h.metadata.value)
            tags.add (tag);
        // Joined with semicolons because the comma separates fields: headset 1 gives
        // "gaming;wireless".
        row (group + "metadata", "s", tags.joinIntoString (";"));
        row (group + "detail", "s", h.detail.value);
        row (group + "uid", "s", h.uid.value);
    }

    return lines.joinIntoString ("\n") + "\n";
}

} // namespace ambiro::test
