# The web build's output: one folder of static files (build/web/site) with the page, the game
# (relay.js and relay.wasm), the assets packed into relay.data, the web manifest and its icons,
# and the service worker that keeps them all for playing offline. docs/web.md has the details.
set(RELAY_WEB_SITE "${CMAKE_BINARY_DIR}/site")
find_program(RELAY_FILE_PACKAGER file_packager PATHS /usr/share/emscripten/tools REQUIRED)
find_program(RELAY_PYTHON python3 REQUIRED)

set_target_properties(relay PROPERTIES SUFFIX ".js")
# SDL's sound asks for these by name (later emscripten releases bring them in themselves); a file
# keeps their `$` away from the build tool's quoting.
set(web_library_funcs "${CMAKE_BINARY_DIR}/web-library-funcs.json")
file(WRITE "${web_library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(relay PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=ccall
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_library_funcs}"
  -lidbfs.js)

# The assets travel as one package the loader fetches before the game starts.
set(web_data "${CMAKE_BINARY_DIR}/relay.data")
file(GLOB_RECURSE web_asset_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(OUTPUT "${web_data}" "${CMAKE_BINARY_DIR}/relay-data.js"
  COMMAND ${RELAY_FILE_PACKAGER} relay.data --preload "${RELAY_ASSETS_DIR}@/assets"
          --js-output=relay-data.js --no-node
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  DEPENDS assets ${web_asset_sources}
  COMMENT "Packing the assets for the web" VERBATIM)

find_program(RELAY_RSVG_CONVERT rsvg-convert REQUIRED)
set(web_icons)
foreach(size 192 512)
  set(icon "${CMAKE_BINARY_DIR}/icon-${size}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${RELAY_RSVG_CONVERT} -w ${size} -h ${size} -o "${icon}" "${CMAKE_SOURCE_DIR}/assets/art/icon.svg"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/art/icon.svg" VERBATIM)
  list(APPEND web_icons "${icon}")
endforeach()

file(GLOB web_page_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/site/*")
add_custom_target(web_site ALL
  COMMAND ${RELAY_PYTHON} "${CMAKE_SOURCE_DIR}/web/make_site.py" --out "${RELAY_WEB_SITE}"
          --page "${CMAKE_SOURCE_DIR}/web/site"
          "$<TARGET_FILE:relay>" "${CMAKE_BINARY_DIR}/relay.wasm" "${web_data}"
          "${CMAKE_BINARY_DIR}/relay-data.js" ${web_icons}
  DEPENDS relay "${web_data}" ${web_icons} ${web_page_sources} "${CMAKE_SOURCE_DIR}/web/make_site.py"
  COMMENT "Writing the site to ${RELAY_WEB_SITE}" VERBATIM)
