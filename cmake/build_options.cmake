# SPDX-License-Identifier: MIT
# The compiler and linker options of the project's own code, as INTERFACE targets that each of its
# targets links (pairtable_build_options, or pairtable_test_options for the tests). Nothing is set
# for a whole directory: GoogleTest built from source, and the flags a user or a packager passes in
# CMAKE_CXX_FLAGS, are left as they are.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Warnings are on in every build; they stop the build only where asked (the presets and CI).
add_library(pairtable_warnings INTERFACE)
if(MSVC)
  target_compile_options(pairtable_warnings INTERFACE /W4 /permissive- $<$<BOOL:${PAIRTABLE_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(pairtable_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${PAIRTABLE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer; in the fuzz build also the coverage that
# libFuzzer steers by, for all the code under test (the fuzzers add libFuzzer's own main).
add_library(pairtable_sanitizers INTERFACE)
if(PAIRTABLE_SANITIZE)
  target_compile_options(pairtable_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(pairtable_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(PAIRTABLE_BUILD_FUZZERS)
  target_compile_options(pairtable_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Debian's hardening set, for ELF programs. The sanitizers bring checks of their own and do not
# mix with fortify, and fortify needs the optimiser, so it is left out of unoptimised builds.
add_library(pairtable_hardening INTERFACE)
if(PAIRTABLE_HARDENING AND NOT PAIRTABLE_SANITIZE AND NOT WIN32)
  foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PAIRTABLE_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      target_compile_options(pairtable_hardening INTERFACE ${flag})
    endif()
  endforeach()
  # A level of the user's own (CMAKE_CXX_FLAGS) wins; a compiler's built-in level gives way.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    target_compile_options(pairtable_hardening INTERFACE
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  check_cxx_compiler_flag(-fPIE PAIRTABLE_HAS_PIE)
  check_linker_flag(CXX -pie PAIRTABLE_LINKS_PIE)
  if(PAIRTABLE_HAS_PIE AND PAIRTABLE_LINKS_PIE)
    target_compile_options(pairtable_hardening INTERFACE -fPIE)
    target_link_options(pairtable_hardening INTERFACE -pie)
  endif()
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" PAIRTABLE_LINKS_RELRO_NOW)
  if(PAIRTABLE_LINKS_RELRO_NOW)
    target_link_options(pairtable_hardening INTERFACE "LINKER:-z,relro,-z,now")
  endif()
  # Whether the program comes out with the whole set, which the package tests then check.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND PAIRTABLE_HAS_fstack_protector_strong
     AND PAIRTABLE_HAS_PIE AND PAIRTABLE_LINKS_PIE AND PAIRTABLE_LINKS_RELRO_NOW)
    set(PAIRTABLE_HARDENED TRUE)
  endif()
endif()

# Everything the project's own code is built with.
add_library(pairtable_build_options INTERFACE)
target_link_libraries(pairtable_build_options INTERFACE pairtable_warnings pairtable_sanitizers pairtable_hardening)
if(MSVC)
  # The sources are UTF-8; the C library's plain functions are used with their bounds checked.
  target_compile_options(pairtable_build_options INTERFACE /utf-8)
  target_compile_definitions(pairtable_build_options INTERFACE _CRT_SECURE_NO_WARNINGS)
endif()
if(WIN32)
  # windows.h without its min and max macros and the parts the console code never uses.
  target_compile_definitions(pairtable_build_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
