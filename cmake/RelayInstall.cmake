# Installing the way a Linux desktop expects (the FHS layout under the prefix): the two programs
# in bin/, the assets in share/relay/ (the programs find them from their own place), the menu
# entry, the AppStream metadata, the icons, the man pages, and the licences and changelog in
# share/doc/relay/. `cmake --install BUILD --prefix DIR`; the Debian package is
# cmake/RelayPackage.cmake. The files that are not generated are in packaging/.
include(GNUInstallDirs)

set(RELAY_APP_ID org.relaystory.relay)
set(RELAY_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(RELAY_GENERATED_DIR "${CMAKE_BINARY_DIR}/packaging")
set(RELAY_SCREENSHOT_URL "https://relaystory.org/screenshots" CACHE STRING
    "Where the README's screenshots (docs/screenshots/*.png) are published, for the AppStream metadata")
set(RELAY_ICON_SIZES 48 64 128 256 512)

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# Seconds from 1970 to midnight UTC of a day, for SOURCE_DATE_EPOCH: the man pages carry the
# release's date, not the build's (days from the civil date by the era-based formula).
function(relay_midnight_epoch year month day out)
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR seconds "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# The version, its date and the maintainer come from the newest entry of packaging/changelog.
function(relay_read_changelog)
  file(READ "${RELAY_PACKAGING_DIR}/changelog" text)
  if(NOT text MATCHES "^relay \\(([^)]+)\\)")
    message(FATAL_ERROR "packaging/changelog: the first line is not 'relay (VERSION) ...'")
  endif()
  set(version "${CMAKE_MATCH_1}")
  set(month -1)
  if(text MATCHES "\n -- ([^\n]+ <[^>\n]+>)  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
    set(maintainer "${CMAKE_MATCH_1}")
    set(day "${CMAKE_MATCH_2}")
    set(year "${CMAKE_MATCH_4}")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months "${CMAKE_MATCH_3}" month)
  endif()
  if(NOT maintainer OR month EQUAL -1)
    message(FATAL_ERROR "packaging/changelog: the first entry has no ' -- Name <mail>  Day, DD Mon YYYY ...' line")
  endif()
  math(EXPR month "${month} + 1")
  relay_midnight_epoch(${year} ${month} ${day} epoch)
  set(RELAY_RELEASE_EPOCH "${epoch}" PARENT_SCOPE)
  string(LENGTH "${day}" day_digits)
  if(day_digits EQUAL 1)
    set(day "0${day}")
  endif()
  if(month LESS 10)
    set(month "0${month}")
  endif()
  set(RELAY_VERSION "${version}" PARENT_SCOPE)
  set(RELAY_RELEASE_DATE "${year}-${month}-${day}" PARENT_SCOPE)
  set(RELAY_MAINTAINER "${maintainer}" PARENT_SCOPE)
endfunction()
relay_read_changelog()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RELAY_PACKAGING_DIR}/changelog")

set(desktop_outputs)

# A man page made from the program's own --help (help2man), with the sections --help does not
# have from packaging/NAME.h2m, then compressed as Debian installs man pages.
function(relay_man_page target section summary)
  set(page "${RELAY_GENERATED_DIR}/man/${target}.${section}")
  set(include "${RELAY_PACKAGING_DIR}/${target}.h2m")
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${RELAY_GENERATED_DIR}/man"
    COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SOURCE_DATE_EPOCH=${RELAY_RELEASE_EPOCH}
            ${HELP2MAN} --no-info --no-discard-stderr --version-string=${RELAY_VERSION} --section=${section}
            --name=${summary} --include=${include} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP} -9 -n -f "${page}"
    DEPENDS ${target} "${include}" "${RELAY_PACKAGING_DIR}/changelog"
    COMMENT "Man page ${target}(${section}) from ${target} --help" VERBATIM)
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
  set(desktop_outputs ${desktop_outputs} "${page}.gz" PARENT_SCOPE)
endfunction()
relay_man_page(relay 6 "an interactive story told as a text-message conversation")
relay_man_page(relaytool 1 "check, count, draw and play Relay's story")

# The app icon (the window's icon too) at the sizes the hicolor theme asks for, and as SVG.
set(icon_svg "${CMAKE_SOURCE_DIR}/assets/art/icon.svg")
foreach(size ${RELAY_ICON_SIZES})
  set(icon_png "${RELAY_GENERATED_DIR}/icons/${size}x${size}/${RELAY_APP_ID}.png")
  add_custom_command(OUTPUT "${icon_png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${RELAY_GENERATED_DIR}/icons/${size}x${size}"
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${icon_png} ${icon_svg}
    DEPENDS "${icon_svg}" VERBATIM)
  install(FILES "${icon_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  list(APPEND desktop_outputs "${icon_png}")
endforeach()
install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${RELAY_APP_ID}.svg")

set(changelog_gz "${RELAY_GENERATED_DIR}/changelog.gz")
add_custom_command(OUTPUT "${changelog_gz}"
  COMMAND ${CMAKE_COMMAND} -E copy "${RELAY_PACKAGING_DIR}/changelog" "${RELAY_GENERATED_DIR}/changelog"
  COMMAND ${GZIP} -9 -n -f "${RELAY_GENERATED_DIR}/changelog"
  DEPENDS "${RELAY_PACKAGING_DIR}/changelog" VERBATIM)
list(APPEND desktop_outputs "${changelog_gz}")

configure_file("${RELAY_PACKAGING_DIR}/${RELAY_APP_ID}.metainfo.xml.in"
               "${RELAY_GENERATED_DIR}/${RELAY_APP_ID}.metainfo.xml" @ONLY)

add_custom_target(desktop_files ALL DEPENDS ${desktop_outputs})

install(TARGETS relay relaytool RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${RELAY_ASSETS_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/relay")
install(FILES "${RELAY_PACKAGING_DIR}/${RELAY_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${RELAY_GENERATED_DIR}/${RELAY_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${RELAY_PACKAGING_DIR}/copyright" "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
