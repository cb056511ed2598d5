# Every fuzz target's seeds, replayed through its entry point by this build's compiler (and so
# under AddressSanitizer in the asan build): a crash found once and added to fuzz/corpus stays
# fixed. libFuzzer is not needed; FuzzedDataProvider.h is clang's header-only helper, copied alone
# (clang's include folder as a whole is not for GCC).
file(GLOB RELAY_FUZZ_HEADER_DIRS "/usr/lib/llvm-*/lib/clang/*/include")
find_path(RELAY_FUZZED_DATA_PROVIDER_DIR fuzzer/FuzzedDataProvider.h PATHS ${RELAY_FUZZ_HEADER_DIRS})
if(NOT RELAY_FUZZ AND RELAY_FUZZED_DATA_PROVIDER_DIR)
  configure_file("${RELAY_FUZZED_DATA_PROVIDER_DIR}/fuzzer/FuzzedDataProvider.h"
    "${CMAKE_BINARY_DIR}/fuzz-include/fuzzer/FuzzedDataProvider.h" COPYONLY)
  file(GLOB RELAY_FUZZ_TARGETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(source ${RELAY_FUZZ_TARGETS})
    get_filename_component(stem "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" stem "${stem}")
    add_executable(replay_${stem} ${source} "${CMAKE_SOURCE_DIR}/fuzz/FuzzReplay.cpp")
    target_include_directories(replay_${stem} SYSTEM PRIVATE "${CMAKE_BINARY_DIR}/fuzz-include")
    target_link_libraries(replay_${stem} PRIVATE game)
    if(stem STREQUAL "game")
      target_link_libraries(replay_${stem} PRIVATE relayapp)
      target_compile_definitions(replay_${stem} PRIVATE RELAY_FUZZ_ASSETS="${RELAY_ASSETS_DIR}")
      add_dependencies(replay_${stem} assets)
    endif()
    add_test(NAME fuzz_seeds_${stem} COMMAND replay_${stem} "${CMAKE_SOURCE_DIR}/fuzz/corpus/${stem}")
    set_tests_properties(fuzz_seeds_${stem} PROPERTIES TIMEOUT 300
      ENVIRONMENT "RELAY_ASSETS=${RELAY_ASSETS_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endforeach()
endif()
