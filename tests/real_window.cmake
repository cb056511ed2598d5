# The real window on its own Xvfb display, played through X input (tests/window). It skips,
# saying why, where Xvfb, xdotool or xwd is missing or the display cannot start.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET relay AND TARGET relaytool)
  add_test(NAME real_window_plays_into_the_conversation
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/window/real_window_test.py
            $<TARGET_FILE:relay> $<TARGET_FILE:relaytool> ${RELAY_ASSETS_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(real_window_plays_into_the_conversation PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
if(Python3_Interpreter_FOUND AND TARGET relay)
  add_test(NAME real_window_fits_the_display
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/window/huge_window_test.py
            $<TARGET_FILE:relay> ${RELAY_ASSETS_DIR})
  set_tests_properties(real_window_fits_the_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
