# The icon face of the skin's small glyphs (help, support, gear, the social
# networks' marks, the listening modes, Sonar), embedded from Debian's
# package at build time like the text faces (nothing of it is committed).
set(ambiro_icon_font /usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf)

if(NOT EXISTS ${ambiro_icon_font})
    message(FATAL_ERROR "${ambiro_icon_font} is missing: install fonts-fork-awesome")
endif()

list(APPEND AMBIRO_EXTRA_RESOURCES ${ambiro_icon_font})
