# corvalith_library(<name> [DEPS <targets>...] [TEST_DEPS <targets>...] [END_TO_END_TESTS <files>...])
# One static library per subsystem from <name>/src/**.cpp with public headers in
# <name>/include, and its test programs from <name>/tests/*_test.cpp: the files named in
# END_TO_END_TESTS, which run the built corvalith-cli, make <name>_end_to_end_tests, all
# others <name>_tests. Every case carries the library's name and its kind as labels
# (`unit` or `end-to-end`), so that `ctest -L fem` or `ctest -L unit` runs a group.
# One program per library and kind rather than per test file: linking a hundred programs cost
# more build time than every test takes to run, and CTest still runs each case alone.
function(corvalith_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;END_TO_END_TESTS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    # A library whose first sources are still to come builds as an empty archive.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(corvalith_${name} STATIC ${sources})
  add_library(corvalith::${name} ALIAS corvalith_${name})
  target_include_directories(corvalith_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(corvalith_${name} PRIVATE ${CORVALITH_WARNINGS})
  target_link_libraries(corvalith_${name} PUBLIC ${ARG_DEPS})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  set(end_to_end_tests "")
  foreach(file IN LISTS ARG_END_TO_END_TESTS)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
    # A misspelt name would leave the file among the unit tests without a word.
    if(NOT path IN_LIST tests)
      message(FATAL_ERROR "corvalith_library(${name}): END_TO_END_TESTS names ${file}, not a tests/*_test.cpp")
    endif()
    list(REMOVE_ITEM tests ${path})
    list(APPEND end_to_end_tests ${path})
  endforeach()
  if(tests)
    corvalith_test_program(${name} ${name}_tests unit SOURCES ${tests} DEPS ${ARG_TEST_DEPS})
  endif()
  if(end_to_end_tests)
    corvalith_test_program(${name} ${name}_end_to_end_tests end-to-end SOURCES ${end_to_end_tests}
                           DEPS ${ARG_TEST_DEPS})
    # These run the built program itself.
    target_compile_definitions(${name}_end_to_end_tests PRIVATE CORVALITH_CLI_PATH="$<TARGET_FILE:corvalith-cli>")
    add_dependencies(${name}_end_to_end_tests corvalith-cli)
  endif()
endfunction()

# corvalith_test_program(<library> <target> <kind> SOURCES <files>... [DEPS <targets>...])
# One GoogleTest program of a library's tests, its cases labelled with the library and the kind.
function(corvalith_test_program library target kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${CORVALITH_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE corvalith_${library} ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE CORVALITH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Parameter values print as their index, not as bytes that hold heap addresses,
  # so that a test keeps its name from one build to the next.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES LABELS "${library}")
  # gtest_discover_tests flattens a list given as a property value ("fem;unit" would set LABELS
  # to fem and a property "unit"), so both labels are set by a script that CTest reads after
  # the discovered tests, over the list of their names that discovery leaves in <target>_TESTS.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${labels} "foreach(test IN LISTS ${target}_TESTS)\n"
                       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${library};${kind}\")\n"
                       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()
