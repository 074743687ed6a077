# Shared build settings and helpers for the engine's folders, tests and benchmarks.

find_package(Threads REQUIRED)

add_library(q_settings INTERFACE)
target_include_directories(q_settings INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_features(q_settings INTERFACE cxx_std_20)
# Many results are exact in single precision: never fuse multiply-adds.
# The engine's data layouts rely on type punning of plain records.
target_compile_options(q_settings INTERFACE
  -Wall -Wextra -ffp-contract=off -fno-strict-aliasing)
target_link_libraries(q_settings INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
if(Q_SANITIZE)
  # Without UndefinedBehaviorSanitizer's dynamic type check (vptr): it instruments every member
  # access and call through a pointer to a polymorphic class, which was half of the engine's code
  # and compile time, and its static data (a type and a place for each such access) was most of
  # what every program relocates at start-up. A call through a freed or destroyed object still
  # stops under AddressSanitizer with its stacks.
  target_compile_options(q_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # A target with Q_TEST_CODE (the test binaries) also goes without the pointer checks (null,
  # alignment, pointer overflow): they instrument each member access of every case. A null or
  # wild pointer there still stops the case under AddressSanitizer with its stack; the engine's
  # and the program's own code keep those checks.
  target_compile_options(q_settings INTERFACE
    "$<$<BOOL:$<TARGET_PROPERTY:Q_TEST_CODE>>:-fno-sanitize=null$<COMMA>alignment$<COMMA>pointer-overflow>")
  # Nor do the cases' own stack frames get AddressSanitizer's red zones and scope poisoning: every
  # assertion's temporaries were instrumented, a fifth of the test binaries' compile. Their heap and
  # global accesses stay checked, as does all of the engine's code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(q_settings INTERFACE
      "$<$<BOOL:$<TARGET_PROPERTY:Q_TEST_CODE>>:--param=asan-stack=0;-fno-sanitize-address-use-after-scope>")
  endif()
  target_link_options(q_settings INTERFACE -fsanitize=address,undefined)
endif()
if(Q_FUZZ_LIBFUZZER)
  # Coverage feedback for libFuzzer in every engine object; the targets link its driver.
  target_compile_options(q_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Q_META_CLASS declares the same virtuals in root and derived classes, so it cannot say override.
  target_compile_options(q_settings INTERFACE -Wno-inconsistent-missing-override)
endif()

# lld links the large sanitized programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld Q_HAVE_LLD)
if(Q_HAVE_LLD)
  target_link_options(q_settings INTERFACE -fuse-ld=lld)
endif()

# Unity builds: each folder's and each test binary's sources are compiled a batch per unit, which
# spares parsing the same headers and emitting the same inline code once per source. A source whose
# file-local names or macros clash with another's leaves the batches: with the source property
# Q_UNITY_SET (set_source_files_properties(... PROPERTIES Q_UNITY_SET 2)) it shares a unit with the
# other sources of its target in that set, sources that do not clash with each other; with
# SKIP_UNITY_BUILD_INCLUSION it is compiled alone. Both go in the CMakeLists.txt that adds it.
option(Q_UNITY_BUILD "Compile the engine folders and the tests in unity batches" ON)
# 32 engine sources a unit: about a third less compile time than 8, and with the precompiled
# header below a further 4 to 8 % less than 16.
set(Q_UNITY_BATCH_SIZE 32 CACHE STRING "Engine sources per unity unit")
# Test sources carry more inline code per file (every check expands in place), so larger units
# spare more repeated code generation (32 a unit: about a quarter less than 16; 64: a further
# seventh less than 32, at under 1.4 GB a unit).
set(Q_TEST_UNITY_BATCH_SIZE 64 CACHE STRING "Test sources per unity unit")

if(Q_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a unity unit every source is an included file, so GCC would take each test fixture in an
  # anonymous namespace for one declared in a header.
  target_compile_options(q_settings INTERFACE -Wno-subobject-linkage)
endif()

# q_unity(target [batch_size]): compiles target's sources in unity units when Q_UNITY_BUILD is on:
# batches of batch_size (Q_UNITY_BATCH_SIZE when not given) in source order, one unit per Q_UNITY_SET.
function(q_unity target)
  if(NOT Q_UNITY_BUILD)
    return()
  endif()
  set(batch_size ${Q_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(batch_size ${ARGV1})
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(count 0)
  set(batch 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    get_source_file_property(unity_set ${src} Q_UNITY_SET)
    if(unity_set)
      set_property(SOURCE ${src} PROPERTY UNITY_GROUP "set${unity_set}")
      continue()
    endif()
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP "batch${batch}")
    math(EXPR count "${count} + 1")
    if(count EQUAL batch_size)
      set(count 0)
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# utf8-cpp is header only (libutfcpp-dev).
find_path(UTF8CPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
target_include_directories(q_settings SYSTEM INTERFACE ${UTF8CPP_INCLUDE_DIR})

set(Q_ENGINE_FOLDERS "" CACHE INTERNAL "")

# Every program holds the whole engine; linked statically, each sanitized test binary is a copy of
# it. One shared library keeps the test build a fraction of that size on disk.
option(Q_SHARED_ENGINE "Link the engine folders into one shared library, q_engine, for every program" OFF)

# The standard and system headers most engine units include, directly or through the engine's own
# headers, which were most of what each unit parsed. GCC only: the clang fuzz build keeps plain
# compiles. Every engine source sees them first: one that must define a macro before a system
# header is marked SKIP_PRECOMPILE_HEADERS. <iostream> stays out (a static initialiser a unit).
set(Q_ENGINE_PCH_HEADERS
  <algorithm> <array> <atomic> <bit> <cassert> <cctype> <cerrno> <cfloat> <cinttypes> <climits>
  <cmath> <compare> <concepts> <condition_variable> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <ctime> <functional> <initializer_list> <limits> <map> <memory> <mutex> <new> <numbers>
  <ostream> <ratio> <semaphore> <stop_token> <string> <string_view> <system_error> <thread> <tuple>
  <type_traits> <unordered_map> <unordered_set> <utility> <vector>
  <unistd.h> <sys/syscall.h>)

# q_engine_folders(name...): one OBJECT library q_<name> per src/<name>/ holding sources.
function(q_engine_folders)
  set(folders "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # One owner builds the header for every folder (a folder owning it would hold the others'
    # compiles until its own flags were ready); its flags are the folders' common ones.
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/EnginePch.cpp
      CONTENT "// Owns the engine folders' precompiled header.\n")
    add_library(q_engine_pch OBJECT ${PROJECT_BINARY_DIR}/EnginePch.cpp)
    target_link_libraries(q_engine_pch PRIVATE q_settings)
    if(Q_SHARED_ENGINE)
      set_target_properties(q_engine_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    target_precompile_headers(q_engine_pch PRIVATE ${Q_ENGINE_PCH_HEADERS})
  endif()
  foreach(name IN LISTS ARGN)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    if(srcs)
      add_library(q_${name} OBJECT ${srcs})
      q_unity(q_${name})
      if(Q_SHARED_ENGINE)
        set_target_properties(q_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      target_link_libraries(q_${name} PUBLIC q_settings)
      list(APPEND folders ${name})
    endif()
  endforeach()
  set(Q_ENGINE_FOLDERS "${folders}" CACHE INTERNAL "")
endfunction()

# q_engine_own_pch(name): src/<name>/ builds the engine's precompiled header with its own flags, for
# a folder whose definitions differ from the shared header's (GCC rejects that one then).
function(q_engine_own_pch name)
  if(TARGET q_engine_pch)
    target_precompile_headers(q_${name} PRIVATE ${Q_ENGINE_PCH_HEADERS})
  endif()
endfunction()

# q_engine_folder_uses(name used...): the folders whose headers src/<name>/ includes. Object
# libraries pass on their usage requirements only; every program still links all folders.
function(q_engine_folder_uses name)
  foreach(used IN LISTS ARGN)
    target_link_libraries(q_${name} PUBLIC q_${used})
  endforeach()
endfunction()

# q_engine_library(): every folder without a header of its own uses the shared precompiled
# header; with Q_SHARED_ENGINE, the shared library q_engine holds every folder's objects. Called
# once all folders and their dependencies are declared.
function(q_engine_library)
  if(TARGET q_engine_pch)
    foreach(name IN LISTS Q_ENGINE_FOLDERS)
      get_target_property(own q_${name} PRECOMPILE_HEADERS)
      if(NOT own)
        target_precompile_headers(q_${name} REUSE_FROM q_engine_pch)
      endif()
    endforeach()
  endif()
  if(NOT Q_SHARED_ENGINE)
    return()
  endif()
  add_library(q_engine SHARED)
  # Object files reach only the targets that link their library directly: q_engine holds them,
  # its users get the folders' include paths and link dependencies.
  foreach(name IN LISTS Q_ENGINE_FOLDERS)
    target_link_libraries(q_engine PUBLIC q_${name})
  endforeach()
  target_link_libraries(q_engine PUBLIC q_settings)
endfunction()

# q_link_engine(target): links every engine folder's objects (or q_engine) and settings into target.
function(q_link_engine target)
  target_link_libraries(${target} PRIVATE q_settings)
  # The sanitizers' start-up options are read from the executable itself.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/main/SanitizerDefaults.cpp)
  if(TARGET q_engine)
    target_link_libraries(${target} PRIVATE q_engine)
    return()
  endif()
  foreach(name IN LISTS Q_ENGINE_FOLDERS)
    target_link_libraries(${target} PRIVATE q_${name})
  endforeach()
endfunction()
