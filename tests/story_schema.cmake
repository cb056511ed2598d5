# The schema of the story script (docs/story.xsd): the shipped story and the conversation fixture
# must validate against it, and it must catch planted faults. xmllint comes with libxml2-utils.
find_program(XMLLINT_PROGRAM xmllint)
if(NOT XMLLINT_PROGRAM)
  set(XMLLINT_PROGRAM xmllint) # the tests then fail with "cannot find xmllint": run scripts/setup.sh
endif()
set(STORY_SCHEMA "${CMAKE_SOURCE_DIR}/docs/story.xsd")
add_test(NAME shipped_story_schema
  COMMAND ${XMLLINT_PROGRAM} --noout --schema ${STORY_SCHEMA} "${CMAKE_SOURCE_DIR}/assets/resources/data.xml")
add_test(NAME fixture_story_schema
  COMMAND ${XMLLINT_PROGRAM} --noout --schema ${STORY_SCHEMA} "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/conversation/story.xml")
add_test(NAME story_schema_catches_planted_faults
  COMMAND ${XMLLINT_PROGRAM} --noout --schema ${STORY_SCHEMA} "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/many_faults.xml")
set_tests_properties(story_schema_catches_planted_faults PROPERTIES
  PASS_REGULAR_EXPRESSION "many_faults.xml:12: .*Duplicate key-sequence.*many_faults.xml:21: .*'Txt' is not an element")
