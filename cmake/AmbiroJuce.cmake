# JUCE's modules are compiled once, into one position-independent static
# library that the program, the tools and the tests all link. Compiling the
# modules per target would multiply the build time on a small machine.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(AMBIRO_JUCE_SYS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib libcurl
    freetype2 fontconfig)
pkg_check_modules(AMBIRO_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-x11-3.0)

add_library(ambiro_juce STATIC)
set_target_properties(ambiro_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(ambiro_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::AMBIRO_JUCE_SYS
        X11 Xext dl pthread rt)

# webkit/gtk are only needed for their headers: JUCE loads the libraries at run time.
target_include_directories(ambiro_juce PRIVATE ${AMBIRO_WEBKIT_INCLUDE_DIRS})

target_compile_definitions(ambiro_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=1
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_ALSA=0
        JUCE_JACK=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_CAMERA=0)

# Consumers see the modules' include paths and module-availability macros.
target_include_directories(ambiro_juce INTERFACE
    $<TARGET_PROPERTY:ambiro_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(ambiro_juce INTERFACE
    $<TARGET_PROPERTY:ambiro_juce,COMPILE_DEFINITIONS>)

# JUCE's own sources are not ours to warn about.
target_compile_options(ambiro_juce PRIVATE -w)
