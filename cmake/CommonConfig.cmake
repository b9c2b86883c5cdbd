# One interface target carries the language level, warnings and sanitizer flags for every
# target of the project, so folders only say what they build.
add_library(zt_common INTERFACE)
target_compile_features(zt_common INTERFACE cxx_std_20)
target_compile_options(zt_common INTERFACE -Wall -Wextra)
if(ZT_WERROR)
  target_compile_options(zt_common INTERFACE -Werror)
endif()
if(ZT_SANITIZE)
  target_compile_options(zt_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zt_common INTERFACE -fsanitize=address,undefined)
endif()
# Coverage feedback for libFuzzer in every library the fuzz targets reach.
if(ZT_FUZZ)
  target_compile_options(zt_common INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_compile_definitions(zt_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
# The wire records are read by copying bytes into packed structs; that is only correct on a
# little-endian host, which every supported platform is.
include(TestBigEndian)
test_big_endian(ZT_BIG_ENDIAN)
if(ZT_BIG_ENDIAN)
  message(FATAL_ERROR "Zentaro's wire codecs assume a little-endian host")
endif()

# zt_qt_pch(target [TESTS]): the Qt headers nearly every user-interface file includes, parsed
# once per target instead of once per file (and GoogleTest and QTest for test programs).
function(zt_qt_pch target)
  if(NOT ZT_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(ARG_TESTS)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/QtTestPch.h")
  else()
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/QtPch.h")
  endif()
endfunction()
