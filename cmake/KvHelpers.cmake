# kv_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [OWN_MAIN])
# One GoogleTest executable registered with CTest, test by test.
# OWN_MAIN: the executable brings its own main() (for example one that sets
# up the window system before RUN_ALL_TESTS), so gtest_main is not linked.
function(kv_add_test name)
  if(NOT KV_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  endif()
  set(props "")
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# kv_folder_library(<target> [DEPS <targets...>] [TEST_DEPS <targets...>]
#                   [TEST_ENV <VAR=value...>] [TEST_SOURCES <files...>]
#                   [TEST_OWN_MAIN])
# A folder's static library from every *.cpp beside its CMakeLists.txt except
# the *_test.cpp files, which form one test executable <folder>_tests.
# TEST_SOURCES: further files of the folder (names relative to it) that
# belong to the test executable and not to the library (the parts of a test
# split by what they do).
# Headers are included from the repository root: #include "catalogue/x.h".
function(kv_folder_library target)
  cmake_parse_arguments(L "TEST_OWN_MAIN" "" "DEPS;TEST_DEPS;TEST_ENV;TEST_SOURCES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(L_TEST_SOURCES)
    list(TRANSFORM L_TEST_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM srcs ${L_TEST_SOURCES})
    list(APPEND tests ${L_TEST_SOURCES})
  endif()
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_DEPS} Threads::Threads)
  if(tests)
    set(own_main "")
    if(L_TEST_OWN_MAIN)
      set(own_main OWN_MAIN)
    endif()
    kv_add_test(${folder}_tests SOURCES ${tests} LIBS ${target} ${L_TEST_DEPS} ENV ${L_TEST_ENV} ${own_main})
  endif()
endfunction()
