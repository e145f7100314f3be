# corvalith_library(<name> [DEPS <targets>...] [TEST_DEPS <targets>...])
# One static library per subsystem from <name>/src/**.cpp with public headers in
# <name>/include, and one test program <name>_tests from all of <name>/tests/*_test.cpp.
# One program per library rather than per test file: linking a hundred programs cost
# more build time than every test takes to run, and CTest still runs each case alone.
function(corvalith_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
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
  if(tests)
    set(target ${name}_tests)
    add_executable(${target} ${tests})
    target_compile_options(${target} PRIVATE ${CORVALITH_WARNINGS})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE corvalith_${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE CORVALITH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Parameter values print as their index, not as bytes that hold heap addresses,
    # so that a test keeps its name from one build to the next.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES LABELS "${name}")
  endif()
endfunction()
