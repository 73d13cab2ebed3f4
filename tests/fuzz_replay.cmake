# The regression corpus of every fuzz target, replayed as an ordinary test:
# fuzz/<name>_fuzz.cpp linked to a small main that feeds it each file of
# fuzz/corpus/<name>/. Needs no libFuzzer, so it runs in every build.
file(GLOB VARO_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${VARO_FUZZ_TARGET_SOURCES})
  get_filename_component(file ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${file})
  add_executable(fuzz_replay_${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_replay_main.cpp ${source})
  target_link_libraries(fuzz_replay_${name} PRIVATE Varo::ProtocolStatic GTest::gtest)
  target_include_directories(fuzz_replay_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src
                             ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/fuzz)
  varo_set_warnings(fuzz_replay_${name})
  add_test(NAME fuzz_replay_${name}
           COMMAND fuzz_replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
endforeach()
