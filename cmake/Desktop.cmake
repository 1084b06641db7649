# What a Linux desktop and its software centre know the game by, installed
# under share/ by `cmake --install` and in the Debian package alike:
# - applications/paddleball.desktop, the menu entry, which starts the game in
#   a terminal;
# - icons/hicolor/, the icon in the theme's sizes (made by
#   scripts/make-icons.sh and kept in data/icons/) and as scalable SVG;
# - metainfo/ID.metainfo.xml, the AppStream metadata, made at configure time
#   from data/paddleball.metainfo.xml.in with the releases of CHANGELOG.md
#   (cmake/DebianDocs.cmake reads them), so that the version stays in one
#   place.

set(PADDLEBALL_APPSTREAM_ID io.github.paddleball.paddleball)
set(PADDLEBALL_HOMEPAGE "https://paddleball.invalid/"
    CACHE STRING "The game's home page, named in the AppStream metadata")
set(PADDLEBALL_SCREENSHOT "https://paddleball.invalid/screenshot.png"
    CACHE STRING "The address of a screenshot (PNG) that the AppStream metadata names")

string(REGEX REPLACE "\n$" "" paddleball_appstream_releases "${paddleball_appstream_releases}")
set(paddleball_metainfo ${PROJECT_BINARY_DIR}/data/${PADDLEBALL_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/paddleball.metainfo.xml.in ${paddleball_metainfo} @ONLY)

# Each is installed twice: in DATAROOTDIR by hand, and in /usr/share in the
# Debian package (the component "deb").
function(paddleball_install_data kind destination)
  install(${kind} ${ARGN} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${destination})
  install(${kind} ${ARGN} DESTINATION share/${destination} COMPONENT deb EXCLUDE_FROM_ALL)
endfunction()
paddleball_install_data(FILES applications ${PROJECT_SOURCE_DIR}/data/paddleball.desktop)
paddleball_install_data(DIRECTORY icons ${PROJECT_SOURCE_DIR}/data/icons/hicolor)
paddleball_install_data(FILES icons/hicolor/scalable/apps ${PROJECT_SOURCE_DIR}/data/paddleball.svg)
paddleball_install_data(FILES metainfo ${paddleball_metainfo})
