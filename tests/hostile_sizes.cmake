# Hostile sizes (tests/hostile/hostile_sizes.py): each case feeds files made or damaged to be huge
# to the headless game and to relaytool, under limits of time and memory, and checks the message
# and that the last good save is unchanged.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET relay AND TARGET relaytool)
  set(hostile_script "${CMAKE_CURRENT_SOURCE_DIR}/hostile/hostile_sizes.py")
  set(hostile_sanitized "")
  if(RELAY_SANITIZE)
    set(hostile_sanitized "--sanitized")
  endif()
  foreach(hostile_case history_100k history_1m history_10m history_over_entry_bound terms_languages_and_blank_lines
          terms_100k_languages terms_5mb_message terms_bad_bytes relaytool_not_regular_files missing_return_block
          stale_temporary)
    add_test(NAME hostile_${hostile_case}
      COMMAND ${Python3_EXECUTABLE} ${hostile_script} ${hostile_case} --relay $<TARGET_FILE:relay>
              --relaytool $<TARGET_FILE:relaytool> --assets ${RELAY_ASSETS_DIR} ${hostile_sanitized})
    set_tests_properties(hostile_${hostile_case} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
