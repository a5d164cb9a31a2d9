# Build conventions shared by every target: warnings, sanitizers, and the
# one-library-per-folder and one-test-binary-per-folder helpers.

set(SQUADFALL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(SQUADFALL_DATA_DIR ${CMAKE_SOURCE_DIR}/data)

function(squadfall_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(SQUADFALL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Adds every subdirectory of the current folder that holds a CMakeLists.txt.
function(squadfall_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# squadfall_library(NAME [DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...])
# A static library from every .cpp below the given folders (default: the current one).
# Include paths are rooted at src/ so code writes #include "platform/engine/Scene.h".
function(squadfall_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "squadfall_library(${name}): no .cpp files under ${ARG_DIRS}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${SQUADFALL_SOURCE_ROOT}/src ${SQUADFALL_SOURCE_ROOT}/servers)
  target_compile_definitions(${name} PUBLIC SQUADFALL_DATA_DIR="${SQUADFALL_DATA_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  squadfall_warnings(${name})
endfunction()

# squadfall_tests(NAME [SERIAL] DEPS target...): one GoogleTest binary from every .cpp in
# the current folder, registered with ctest test by test. SERIAL tests run alone: they
# load the machine themselves (several real processes playing a match).
function(squadfall_tests name)
  cmake_parse_arguments(ARG "SERIAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE SQUADFALL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                              SQUADFALL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  squadfall_warnings(${name})
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
