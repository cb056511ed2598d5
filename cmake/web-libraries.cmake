# The web build's libraries: static archives that scripts/setup-web.sh built with emscripten into
# RELAY_WEB_PREFIX. They are offered under the names the desktop build gets from pkg-config, so
# the engine's and the game's CMake files stay the same for both. Every archive is linked by its
# path: `-lSDL2_mixer` and its kin would make emscripten reach for its own ports.
set(RELAY_WEB_PREFIX "" CACHE PATH "The libraries built by scripts/setup-web.sh")
if(NOT EXISTS "${RELAY_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "No web libraries at '${RELAY_WEB_PREFIX}': build with `make web`")
endif()

function(relay_web_library name)
  cmake_parse_arguments(LIB "" "" "ARCHIVES;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(archives)
  foreach(archive ${LIB_ARCHIVES})
    set(file "${RELAY_WEB_PREFIX}/lib/${archive}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "The web libraries lack ${file}: build them again with `make web`")
    endif()
    list(APPEND archives "${file}")
  endforeach()
  set(includes)
  foreach(folder ${LIB_INCLUDES})
    list(APPEND includes "${RELAY_WEB_PREFIX}/include/${folder}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${archives}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_OPTIONS "${LIB_OPTIONS}")
endfunction()

# Static archives are searched once, in order: each comes before what it needs.
relay_web_library(PkgConfig::SDL2
  ARCHIVES libSDL2_image.a libSDL2_mixer.a libSDL2.a libpng16.a libz.a
  INCLUDES SDL2 .)
relay_web_library(PkgConfig::TEXTLIBS
  ARCHIVES libharfbuzz.a libfreetype.a libunibreak.a libpng16.a libz.a
  INCLUDES harfbuzz freetype2 .)
relay_web_library(PkgConfig::XML2
  ARCHIVES libxml2.a
  INCLUDES libxml2)
relay_web_library(nlohmann_json::nlohmann_json INCLUDES .)

# The browser build runs no worker threads (see docs/web.md); exceptions are caught as on the
# desktop (a broken story script is reported, not aborted on).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
