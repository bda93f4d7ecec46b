# Helpers shared by every component of the suite.

# Warnings are errors in our own code; third-party headers come in as SYSTEM.
set(LV_WARNINGS -Wall -Wextra -Wpedantic -Werror)

if(LV_SANITIZE STREQUAL "address,undefined")
  set(LV_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(LV_SANITIZE STREQUAL "thread")
  set(LV_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT LV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LV_SANITIZE must be empty, address,undefined or thread")
endif()
if(LV_SAN_FLAGS)
  add_compile_options(${LV_SAN_FLAGS})
  add_link_options(${LV_SAN_FLAGS})
endif()

function(lv_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Applies the suite's compile settings to one of our own targets.
function(lv_target_defaults target)
  target_compile_options(${target} PRIVATE ${LV_WARNINGS})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# lv_add_gtest(<name> SOURCES ... LIBS ... LABELS ... [RESOURCE_LOCK lock] [TIMEOUT s])
# One executable whose test cases each become a CTest test, run in their own
# process with their own store folders (see tests/support/lv_test_main.cpp).
# Tests that use the management ports must name RESOURCE_LOCK lv_net, since
# broadcasts on loopback reach every process of the run.
function(lv_add_gtest name)
  cmake_parse_arguments(T "" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  lv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lv_test_main GTest::gtest GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # gtest_discover_tests flattens its PROPERTIES into one list, so list
  # values (two labels, two variables) would shift every pair after them and
  # lose the RESOURCE_LOCK. The properties are therefore set by a second
  # include file that ctest reads after the discovered test list.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS)
  set(lock_line "")
  if(T_RESOURCE_LOCK)
    set(lock_line "RESOURCE_LOCK \"${T_RESOURCE_LOCK}\"")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
"foreach(lv_test IN LISTS ${name}_TESTS)
  set_tests_properties(\"\${lv_test}\" PROPERTIES
    LABELS \"${T_LABELS}\" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT \"LV_LOCAL_ADDRS=127.0.0.1;LV_TIME_SCALE=0.02\"
    ${lock_line})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# lv_add_benchmark(<name> SOURCES ... LIBS ...)
function(lv_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  lv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY LV_BENCHMARKS ${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(lv_add_all_subdirectories)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
