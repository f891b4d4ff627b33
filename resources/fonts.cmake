# Faces embedded from Debian's font packages at build time (nothing of them is
# committed). JUCE has no glyph fallback on Linux, so every face must cover
# Japanese: M PLUS 2 fills the Gotham slots, M PLUS 1 the Titillium Web slots;
# the Fjalla One slot takes Roboto Condensed Bold, with M PLUS 2 Bold for any
# Japanese text it would draw.
set(ambiro_font_files
    /usr/share/fonts/opentype/mplus/Mplus2-Regular.otf
    /usr/share/fonts/opentype/mplus/Mplus2-Medium.otf
    /usr/share/fonts/opentype/mplus/Mplus2-Bold.otf
    /usr/share/fonts/opentype/mplus/Mplus1-Regular.otf
    /usr/share/fonts/opentype/mplus/Mplus1-SemiBold.otf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf)

foreach(font IN LISTS ambiro_font_files)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing: install fonts-mplus and fonts-roboto-unhinted")
    endif()
endforeach()

list(APPEND AMBIRO_EXTRA_RESOURCES ${ambiro_font_files})
