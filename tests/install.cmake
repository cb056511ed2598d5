# The installed game away from its build folder (tests/install): one test installs into a scratch
# prefix and moves it, the others run the installed programs and check the desktop files, the
# man pages and the Debian package.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET relay AND TARGET relaytool AND TARGET desktop_files)
  set(script "${CMAKE_CURRENT_SOURCE_DIR}/install/installed_tree_test.py")
  set(work "${CMAKE_CURRENT_BINARY_DIR}/installed")
  add_test(NAME install_into_a_scratch_prefix
    COMMAND ${Python3_EXECUTABLE} ${script} install ${work} ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${RELAY_ASSETS_DIR})
  set_tests_properties(install_into_a_scratch_prefix PROPERTIES FIXTURES_SETUP installed_tree)
  foreach(step headless relaytool menu man)
    add_test(NAME installed_${step} COMMAND ${Python3_EXECUTABLE} ${script} ${step} ${work})
    set_tests_properties(installed_${step} PROPERTIES FIXTURES_REQUIRED installed_tree)
  endforeach()
  add_test(NAME package_holds_the_installed_files
    COMMAND ${Python3_EXECUTABLE} ${script} package ${CMAKE_CURRENT_BINARY_DIR}/package ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${RELAY_ASSETS_DIR})
  set_tests_properties(package_holds_the_installed_files PROPERTIES TIMEOUT 300)
endif()
