# Fonts the face asks for by family name. They travel with the plug-in: found on the
# build machine now (Debian's fonts-paratype; Rubik Mono One as scripts/setup puts it),
# copied into the build tree, and installed from there.
set(zr4_fonts)
foreach(font PTN57F.ttf PTN77F.ttf PTM55F.ttf PTM75F.ttf RubikMonoOne-Regular.ttf)
    find_file(ZR4_FONT_${font} "${font}" NO_CACHE
        PATHS /usr/share/fonts/truetype/paratype /usr/local/share/fonts/zr4 "$ENV{HOME}/.local/share/fonts/zr4"
        NO_DEFAULT_PATH)
    if(ZR4_FONT_${font})
        file(COPY "${ZR4_FONT_${font}}" DESTINATION "${CMAKE_BINARY_DIR}/fonts")
        list(APPEND zr4_fonts "${CMAKE_BINARY_DIR}/fonts/${font}")
    else()
        message(WARNING "Font file ${font} not found (scripts/setup installs it): cmake --install will not install it")
    endif()
endforeach()
list(FILTER zr4_fonts INCLUDE REGEX "/PT[^/]*$")
set(zr4_paratype_fonts ${zr4_fonts})
set(zr4_rubik_font "${CMAKE_BINARY_DIR}/fonts/RubikMonoOne-Regular.ttf")
