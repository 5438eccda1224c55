# The Roboto Condensed faces come from Debian's fonts-roboto-unhinted at build time; the icons
# are our own SVG documents in resources/. Both are compiled in as read-only byte arrays.
set(XERIL_FONT_DIR "/usr/share/fonts/truetype/roboto/unhinted" CACHE PATH "Folder holding the Roboto Condensed TrueType faces")
set(XERIL_FONT_FACES Regular Bold Italic BoldItalic Light LightItalic)

set(XERIL_FONT_FILES)
foreach(face IN LISTS XERIL_FONT_FACES)
    set(font "${XERIL_FONT_DIR}/RobotoCondensed-${face}.ttf")
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "Missing font ${font}: install the Debian package fonts-roboto-unhinted "
                            "(or point XERIL_FONT_DIR at a folder holding RobotoCondensed-${face}.ttf).")
    endif()
    list(APPEND XERIL_FONT_FILES "${font}")
endforeach()

file(GLOB XERIL_ICON_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../resources/*.svg")

juce_add_binary_data(XerilResources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${XERIL_FONT_FILES} ${XERIL_ICON_FILES})
set_target_properties(XerilResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
