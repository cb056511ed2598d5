# tools/check_story.py keeps the story's continuity: every fact a block relies on ("needs") must
# be set on every path into it, the review conversation must open at a lull on most paths, and no
# ending may take more than a quarter of the paths. The shipped story must pass it; a small script
# with a need one way in forgets must fail it, naming that way. Versions of one beat (a braid) make
# one playthrough, not two.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(story_checker ${CMAKE_SOURCE_DIR}/tools/check_story.py)
  set(continuity_fixture --story ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/continuity.xml
      --terms ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/continuity_terms.csv --no-size-targets --quiet)
  add_test(NAME shipped_story_continuity COMMAND ${Python3_EXECUTABLE} ${story_checker} --quiet)
  add_test(NAME story_continuity_need_not_set COMMAND ${Python3_EXECUTABLE} ${story_checker} ${continuity_fixture})
  set_tests_properties(story_continuity_need_not_set PROPERTIES
    PASS_REGULAR_EXPRESSION "block D [^\n]* needs 'lantern', which this path never set: A -> C -> D")
  add_test(NAME story_continuity_need_unset COMMAND ${Python3_EXECUTABLE} ${story_checker} ${continuity_fixture})
  set_tests_properties(story_continuity_need_unset PROPERTIES
    PASS_REGULAR_EXPRESSION "block E [^\n]* needs 'radio' unset, but a path into it set it: A -> C -> E")
  add_test(NAME story_versions_are_one_playthrough COMMAND ${Python3_EXECUTABLE} ${story_checker}
           --story ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/versions.xml
           --terms ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/continuity_terms.csv --no-size-targets)
  set_tests_properties(story_versions_are_one_playthrough PROPERTIES
    PASS_REGULAR_EXPRESSION "different playthroughs: 2 sequences of beats \\(4 beats in 5 blocks\\)")
endif()
