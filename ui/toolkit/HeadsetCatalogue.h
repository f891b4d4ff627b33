#pragma once

#include "ui/toolkit/HeadsetLists.h"

namespace ambiro
{

/** The headset chooser's own copy of the headset database: the brands that
    have headsets, in database order, and the headsets by brand name, with the
    pictures and EQ responses that have arrived since.

    Not locked itself: the chooser holds its lock around every use from the
    resource manager's threads.
*/
class HeadsetCatalogue
{
public:
    /** Groups the database's headsets under the brands that have any, in
        database order (brands) and by brand name (headsets).
    */
    static void groupByBrand (const HeadsetDatabase& database, std::vector<BrandRecord>& brands,
                              HeadsetsByBrand& headsets);

    /** Takes the rows of a new database; blobs come with it or arrive later. */
    void replace (const HeadsetDatabase& database) { groupByBrand (database, brands, headsets); }

    /** True when the uid is a brand's (its asset is a logo), false for a headset's. */
    bool isBrand (const std::string& uid) const;

    /** Stores a brand's logo or a headset's picture under its uid. */
    void setPicture (const std::string& uid, const juce::MemoryBlock& bytes);

    /** Stores one side of a headset's EQ response; false when no headset has the uid. */
    bool setCorrection (const std::string& uid, const juce::MemoryBlock& bytes, bool left);

    std::vector<BrandRecord> brands;
    HeadsetsByBrand headsets;
};

} // namespace ambiro
