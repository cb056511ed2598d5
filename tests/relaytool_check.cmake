# The shipped story must pass the authoring check: relaytool check fails (exit status 1) on any
# error in the story script or its term table. Warnings are printed and do not fail.
if(TARGET relaytool)
  add_test(NAME shipped_story_check COMMAND $<TARGET_FILE:relaytool> check --assets ${RELAY_ASSETS_DIR})
endif()
