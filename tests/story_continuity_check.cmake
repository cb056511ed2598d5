# tools/check_story.py keeps the story's continuity: every fact a block relies on ("needs") must
# be set on every path into it, the review conversation must open at a lull on most paths, and no
# ending may take more than a quarter of the paths. The shipped story must pass it; a small script
# with a need one way in forgets must fail it, naming that way. Versions of one beat (a braid) make
# one playthrough, not two. Along every path the clock may not go back or jump further than the
# scenes and away notices cover, the battery may not rise or fall faster than the clock allows,
# and no message may be too long for a bubble: a fixture plants one fault of each kind.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  # The checker reads the game's built-in blocks from relaytool.
  set(story_checker ${CMAKE_SOURCE_DIR}/tools/check_story.py --relaytool $<TARGET_FILE:relaytool>)
  set(continuity_fixture --story ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/continuity.xml
      --terms ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/continuity_terms.csv --no-size-targets --quiet)
  add_test(NAME shipped_story_continuity COMMAND ${Python3_EXECUTABLE} ${story_checker} --quiet)
  add_test(NAME story_check_needs_the_games_builtins COMMAND ${Python3_EXECUTABLE}
           ${CMAKE_SOURCE_DIR}/tools/check_story.py --relaytool ${CMAKE_CURRENT_BINARY_DIR}/no-such-relaytool --quiet)
  set_tests_properties(story_check_needs_the_games_builtins PROPERTIES
    PASS_REGULAR_EXPRESSION "error: [^\n]*no-such-relaytool builtins: .*story check: FAILED")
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

  # Each case: a test name and what the checker must print for the clock fixture.
  set(clock_fixture --story ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/clock.xml
      --terms ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/clock_terms.csv --no-size-targets --quiet)
  set(clock_cases
    "story_clock_jump_needs_a_beat|block B [^\n]* says 23:30, 150 minutes after 21:00, but the scenes and away notices in between cover only 45: A -> B"
    "story_clock_never_goes_back|block C [^\n]* says 20:30, but this path was already at 21:00: A -> C"
    "story_battery_never_rises|block B [^\n]* reads 45% after 40% \\(Quest/b\\): A -> B"
    "story_battery_falls_with_the_clock|block C [^\n]* reads 20% after 40%, a fall of 20 where the clock allows 2 \\(Quest/c\\): A -> C"
    "story_battery_same_in_every_language|message Quest/c names the battery differently by language"
    "story_implied_need|block D [^\n]* needs 'lantern-hours' wherever 'lantern' holds, but this path has only 'lantern': A -> B -> D"
    "story_bubble_too_long|message Quest/d \\(English\\) is 113 characters long, over 100")
  foreach(case IN LISTS clock_cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 expected)
    add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${story_checker} ${clock_fixture})
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
  endforeach()
  add_test(NAME story_away_notice_covers_the_night COMMAND ${Python3_EXECUTABLE} ${story_checker} ${clock_fixture})
  set_tests_properties(story_away_notice_covers_the_night PROPERTIES
    PASS_REGULAR_EXPRESSION "story check: FAILED" FAIL_REGULAR_EXPRESSION "block E ")
endif()
