# The engine's folders include only the layers below them (tests/layers/check_layers.py holds
# the table), and the story model knows no other part of the game; planted wrong-way includes
# are caught.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME include_layers
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/layers/check_layers.py" "${CMAKE_SOURCE_DIR}")
add_test(NAME include_layers_catch_wrong_way_includes
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/layers/check_layers.py" "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layers")
set_tests_properties(include_layers_catch_wrong_way_includes PROPERTIES
  PASS_REGULAR_EXPRESSION "engine/core/WrongWay.h:2: engine/core may not include engine/ui.*game/story/WrongWay.h:2: game/story may not include game/app")
