# Project-wide compile settings and the helpers every folder uses.

set(QORV_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives inside the standard library at -O2.
  list(APPEND QORV_WARNINGS -Wno-maybe-uninitialized -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds -Wno-dangling-reference)
endif()

if(QORV_SANITIZE)
  # GCC's "undefined" leaves out float-to-integer overflow: named on its own.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# qorv_library(NAME DIRS dir... DEPS target...)
# A static library of every .cpp directly inside the given folders (not their
# subfolders, which are libraries of their own). Include root is the repository.
function(qorv_library name)
  cmake_parse_arguments(Q "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${Q_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    list(APPEND srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${QORV_WARNINGS})
  target_compile_definitions(${name} PUBLIC QORV_RES_DIR="${QORV_RES_DIR}" QORV_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${name} PUBLIC ${Q_DEPS})
endfunction()

# qorv_test(NAME DIR dir DEPS target...)
# One test executable of every .cpp in tests/<dir>, registered with CTest.
function(qorv_test name)
  cmake_parse_arguments(Q "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${Q_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${QORV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} qorv_testing GTest::gtest GTest::gmock)
  add_dependencies(${name} qorv_content)
  # Cases of parameterised tests are named by their name generators, not by
  # a dump of their parameter's bytes (which changes from run to run).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QORV_RES_DIR=${QORV_RES_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
