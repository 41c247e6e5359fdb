# libFuzzer builds: the whole build gets coverage instrumentation and AddressSanitizer (whose
# runtime also serves the coverage hooks of binaries that are not fuzzers), and each fuzz
# target becomes a binary `quib-libfuzzer-<target>`. Needs clang.
option(QUIB_LIBFUZZER "Build the fuzz targets as libFuzzer binaries (clang; instruments everything)" OFF)
if(QUIB_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUIB_LIBFUZZER needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
