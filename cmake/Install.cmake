# The Standalone's desktop icon, drawn by the tool: the master knob cut from the face
# (ImageMagick crops it), else a square of the face's own enamel.
set(zr4_icon "${CMAKE_BINARY_DIR}/org.veredovid.zr4.png")
find_program(ZR4_CONVERT convert)
if(ZR4_CONVERT)
    add_custom_command(OUTPUT "${zr4_icon}"
        COMMAND zr4 snapshot editor "${CMAKE_BINARY_DIR}/icon-face.png" --scale 1
        COMMAND "${ZR4_CONVERT}" "${CMAKE_BINARY_DIR}/icon-face.png" -crop 256x256+846+374 +repage "${zr4_icon}"
        DEPENDS zr4 VERBATIM)
else()
    add_custom_command(OUTPUT "${zr4_icon}"
        COMMAND zr4 texture --size 256x256 --seed 4 "${zr4_icon}"
        DEPENDS zr4 VERBATIM)
endif()
add_custom_target(zr4_icon ALL DEPENDS "${zr4_icon}")

# cmake --install: two layouts, chosen by the prefix when installing.
#  - prefix = the home folder (the default): a user install. VST3 into ~/.vst3, LV2 into
#    ~/.lv2, fonts into ~/.local/share/fonts/zr4, the apps into ~/.local/bin, the desktop
#    entry and icon under ~/.local/share.
#  - any other prefix (--prefix /usr or /usr/local): a system install into <prefix>/lib/vst3,
#    <prefix>/lib/lv2, <prefix>/share/fonts/truetype/zr4, <prefix>/bin and <prefix>/share.
# Components: plugin (the bundles), app (Standalone, zr4, desktop entry, icon), font
# (Rubik Mono One) and font-paratype (the PT families, which Debian packages itself).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix: the home folder for a user install" FORCE)
endif()
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}")
        set(zr4_vst3_dir ".vst3")
        set(zr4_lv2_dir ".lv2")
        set(zr4_bin_dir ".local/bin")
        set(zr4_share_dir ".local/share")
        set(zr4_font_dir ".local/share/fonts/zr4")
    else()
        set(zr4_vst3_dir "lib/vst3")
        set(zr4_lv2_dir "lib/lv2")
        set(zr4_bin_dir "bin")
        set(zr4_share_dir "share")
        set(zr4_font_dir "share/fonts/truetype/zr4")
    endif()
]] ALL_COMPONENTS)

get_target_property(zr4_vst3 ZR4_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(zr4_lv2 ZR4_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(zr4_standalone ZR4_Standalone JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${zr4_vst3}" DESTINATION "\${zr4_vst3_dir}" USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(DIRECTORY "${zr4_lv2}" DESTINATION "\${zr4_lv2_dir}" USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(PROGRAMS "${zr4_standalone}" DESTINATION "\${zr4_bin_dir}" RENAME zr4-standalone COMPONENT app)
install(PROGRAMS "$<TARGET_FILE:zr4>" DESTINATION "\${zr4_bin_dir}" COMPONENT app)
install(FILES packaging/org.veredovid.zr4.desktop DESTINATION "\${zr4_share_dir}/applications" COMPONENT app)
install(FILES "${zr4_icon}" DESTINATION "\${zr4_share_dir}/icons/hicolor/256x256/apps" OPTIONAL COMPONENT app)
if(EXISTS "${zr4_rubik_font}")
    install(FILES "${zr4_rubik_font}" DESTINATION "\${zr4_font_dir}" COMPONENT font)
endif()
install(FILES ${zr4_paratype_fonts} DESTINATION "\${zr4_font_dir}" COMPONENT font-paratype)
# A staged install (DESTDIR) leaves the cache to the target system (a package's trigger).
foreach(component font font-paratype)
    install(CODE [[
        if("$ENV{DESTDIR}" STREQUAL "")
            execute_process(COMMAND fc-cache -f "${CMAKE_INSTALL_PREFIX}/${zr4_font_dir}" RESULT_VARIABLE rc)
            if(NOT rc EQUAL 0)
                message(WARNING "fc-cache failed: run fc-cache -f to refresh the font cache")
            endif()
        endif()
    ]] COMPONENT ${component})
endforeach()
