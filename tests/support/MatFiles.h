#pragma once

// MAT files (version 5) written with matio, as headphone-correction fixtures.
// Header only: include it from tests that link matio (through ambiro_hrtf).

#include <juce_core/juce_core.h>
#include <matio.h>

#include <string>
#include <vector>

namespace ambiro::test
{

/** One variable of a MAT file: a double matrix of rows x columns (values in
    column order), or a character row when text is set.
*/
struct MatFileVariable
{
    std::string name;
    size_t rows = 0, columns = 0;
    std::vector<double> values;
    std::string text;
};

/** The file's bytes, variables in the given order. */
inline juce::MemoryBlock writeMatFile (const std::vector<MatFileVariable>& variables)
{
    const juce::TemporaryFile temporary (".mat");
    auto* mat = Mat_CreateVer (temporary.getFile().getFullPathName().toRawUTF8(), nullptr, MAT_FT_MAT5);

    for (const auto& spec : variables)
    {
        auto values = spec.values;
        auto text = spec.text;
        const auto isText = ! text.empty();
        size_t dims[2] = { isText ? 1 : spec.rows, isText ? text.size() : spec.columns };
        auto* variable = isText ? Mat_VarCreate (spec.name.c_str(), MAT_C_CHAR, MAT_T_UINT8, 2, dims, text.data(), 0)
                                : Mat_VarCreate (spec.name.c_str(), MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims,
                                                 values.data(), 0);
        Mat_VarWrite (mat, variable, MAT_COMPRESSION_NONE);
        Mat_VarFree (variable);
    }

    Mat_Close (mat);
    juce::MemoryBlock data;
    temporary.getFile().loadFileAsData (data);
    return data;
}

} // namespace ambiro::test
