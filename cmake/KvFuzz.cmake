# The fuzz build (-DKV_FUZZ=ON, clang only).
#
# libFuzzer steers by the coverage of the code it runs, so every library of
# the project is compiled with -fsanitize=fuzzer-no-link (coverage counters
# and comparison tracing, no main), next to AddressSanitizer and
# UndefinedBehaviorSanitizer (address,undefined unless KV_SANITIZE names
# others). Only the fuzz executables link -fsanitize=fuzzer, which brings
# libFuzzer's main; they are made with kv_add_fuzz_target.
#
# KV_FUZZ_TARGETS is true when the fuzz targets are built: KV_FUZZ is on and
# the compiler is clang.

set(KV_FUZZ_TARGETS OFF)
if(KV_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KV_FUZZ_TARGETS ON)
    if(NOT KV_SANITIZE)
      add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                          -fno-sanitize-recover=all)
      add_link_options(-fsanitize=address,undefined)
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
  else()
    message(STATUS "KV_FUZZ needs clang; the fuzz targets are skipped")
  endif()
endif()

# kv_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# One libFuzzer executable; nothing when the fuzz targets are not built.
function(kv_add_fuzz_target name)
  if(NOT KV_FUZZ_TARGETS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
