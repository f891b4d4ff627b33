/*
 * Joins brand rows to headset rows by brand name and keeps the result twice, as a brand list in
 * database order and as a map of headsets by brand name. Pictures and EQ responses are then filed
 * into those rows by uid, so a row has to be in place before its blob can be stored.
 */
#include "ui/toolkit/HeadsetCatalogue.h"

#include "core/DatabaseFile.h"

#include <algorithm>

namespace ambiro
{

void HeadsetCatalogue::groupByBrand (const HeadsetDatabase& database, std::vector<BrandRecord>& brandList,
                                     HeadsetsByBrand& byBrand)
{
    brandList.clear();
    byBrand.clear();

    for (const auto& brand : database.brands)
    {
        const auto brandName = databaseTextToString (brand.name.value);
        auto any = false;

        for (const auto& headset : database.headsets)
        {
            if (headset.brand.value != brand.name.value)
                continue;

            // A brand enters the list at its first matching headset, so one without headsets
            // appears in neither container.
            if (! any)
                brandList.push_back (brand);

            any = true;
            byBrand[brandName].push_back (headset);
        }
    }
}

bool HeadsetCatalogue::isBrand (const std::string& uid) const
{
    return std::any_of (brands.begin(), brands.end(),
                        [&uid] (const BrandRecord& brand) { return brand.uid.value == uid; });
}

void HeadsetCatalogue::setPicture (const std::string& uid, const juce::MemoryBlock& bytes)
{
    if (isBrand (uid))
    {
        for (auto& brand : brands)
            if (brand.uid.value == uid)
                brand.pictureData = bytes;
        // A uid found among the brands is not looked up among the headsets.
        return;
    }

    for (auto& [brandName, records] : headsets)
        for (auto& record : records)
            if (record.uid.value == uid)
                record.pictureData = bytes;
}

bool HeadsetCatalogue::setCorrection (const std::string& uid, const juce::MemoryBlock& bytes, bool left)
{
    auto known = false;

    for (auto& [brandName, records] : headsets)
    {
        for (auto& record : records)
        {
            if (record.uid.value != uid)
                continue;

            // The scan goes on after a match, so every record with the uid gets the bytes.
            known = true;
            (left ? record.leftCorrectionData : record.rightCorrectionData) = bytes;
        }
    }

    return known;
}

} // namespace ambiro
