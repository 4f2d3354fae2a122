# Unity builds: each target compiles its sources in batches, one translation unit per batch, so
# the engine headers every file includes are parsed once a batch instead of once a file (most of
# a file's compile time). Names local to a file (anonymous namespace, static) must therefore be
# unique within its layer or test folder (CONTRIBUTING.md). On by default so that a clash shows
# as soon as it is written; -DHO_UNITY=OFF builds file by file.
option(HO_UNITY "Compile each layer and test folder in batches (unity build)" ON)
# 64 files a batch: a release build from an empty cache took 16% less CPU time than with 16
# (-DHO_UNITY_BATCH=16 rebuilds less after a one-file edit).
set(HO_UNITY_BATCH 64 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD ${HO_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${HO_UNITY_BATCH})

# The sanitizer build compiles the layers at -O1 and the test code at the Debug build's -O0: from an
# empty cache its tests ran in less than half the time for about 190 s more compile time.
# Compiling the test code at -O1 as well cost more than it saved.
set(HO_SANITIZE_ENGINE_OPTIMIZE "-O1" CACHE STRING "Optimization flag of the layers in the sanitizer build")

# One shared library per layer; every .cpp below the layer's folder belongs to it,
# so adding a file needs no edit here. Shared, so that the hundred test programs of a build
# do not each carry a copy of every layer (a static build of the three test builds filled a disk).
function(ho_layer target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/source/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/source/${folder}/*.c)
  # An OnDemand/ folder is a library of its own, loaded when first needed (source/CMakeLists.txt).
  list(FILTER sources EXCLUDE REGEX "/OnDemand/")
  add_library(${target} SHARED ${sources})
  if(HO_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:${HO_SANITIZE_ENGINE_OPTIMIZE}>)
  endif()
  # The standard headers nearly every file parses, precompiled once per layer: a quarter of a
  # typical file's compile time.
  target_precompile_headers(${target} PRIVATE
    <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex> <set>
    <string> <string_view> <unordered_map> <vector>)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON) # C sources
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/source)
  target_link_libraries(${target} PUBLIC ${ARGN})
  # A layer calls its own copies of inline and template functions: otherwise the copies a test
  # program compiles at -O0 stand in for the layer's optimized ones at run time (the sanitizer
  # build's tests ran 3% faster).
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# Test code compiles unoptimized in every build: the layers keep the build's -O2 (the release
# build still tests optimized engine code), while the test programs, which nobody ships, compile
# faster: from an empty cache the release build took a fifth less time than with the test code at
# -Og (134 s less), and its tests 22 s more. Every piece of test code starts from the tests' precompiled header
# (tests/CMakeLists.txt), built with the same level.
set(HO_TEST_OPTIMIZE "-O0" CACHE STRING "Optimization flag of the test code in optimized builds")
function(ho_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${HO_TEST_OPTIMIZE}>)
  if(NOT target STREQUAL "ho_testpch")
    target_precompile_headers(${target} REUSE_FROM ho_testpch)
  endif()
endfunction()

# One test program per test folder, tests/<Layer>/<Topic>/ (or tests/<Layer>/), named
# <Layer>_<Topic>_tests, and one ctest test per test file, <Layer>_<Topic>_<Name>Test, which runs
# the folder's program with --test_file (tests/support/main/TestMain.cpp): a failure names its
# file and test as before, while each build links a folder's tests once. The folder's *Fixture.cpp
# helpers are compiled once into a library that its programs link.
# The environment of every test program's run: no display, sound or GPU needed, the sources and
# the build found, and the sanitizers' settings.
set(HO_TEST_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;LIBGL_ALWAYS_SOFTWARE=1;HO_SOURCE_DIR=${PROJECT_SOURCE_DIR};HO_BUILD_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")

function(ho_tests folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Fixture.cpp)
  set(fixtures)
  if(helpers)
    set(fixtures ${folder}_fixtures)
    # Built only for the programs that link it (the ThreadSanitizer build leaves most out).
    add_library(${fixtures} STATIC EXCLUDE_FROM_ALL ${helpers})
    ho_test_code(${fixtures})
    target_link_libraries(${fixtures} PUBLIC ${ARGN} ho_testsupport GTest::gtest)
    target_include_directories(${fixtures} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  endif()
  foreach(test ${tests})
    # tests/Core/Media/HoVideoTest.cpp is the ctest test Core_Media_HoVideoTest of the program
    # Core_Media_tests.
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${test})
    string(REGEX REPLACE "\\.cpp$" "" target ${relative})
    string(REPLACE "/" "_" target ${target})
    if(HO_TSAN AND NOT target IN_LIST HO_THREADED_TESTS)
      continue()
    endif()
    get_filename_component(topic ${relative} DIRECTORY)
    string(REPLACE "/" "_" program ${topic}_tests)
    if(NOT TARGET ${program})
      add_executable(${program})
      ho_started_by_tests(${program})
      ho_test_code(${program})
      # GCC 12 takes std::string's inlined copies from a precompiled header for out-of-bounds
      # writes at -O2 (a known false positive of that release); product code keeps the warning.
      # A test file's fixture types live in an anonymous namespace; in a unity batch its tests
      # are no longer in the main file, which GCC would warn about.
      target_compile_options(${program} PRIVATE
        "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-subobject-linkage>")
      target_link_libraries(${program} PRIVATE ${fixtures} ${ARGN} ho_testsupport ho_testmain GTest::gtest)
      # A program of HO_WHOLE_PROGRAMS also runs whole, all its files in one process, as a
      # developer runs it by hand: a test that counts on what another left behind fails there.
      if(NOT HO_TSAN AND program IN_LIST HO_WHOLE_PROGRAMS)
        add_test(NAME ${program}_whole COMMAND ${program})
        set_tests_properties(${program}_whole PROPERTIES
          WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ENVIRONMENT "${HO_TEST_ENVIRONMENT}" TIMEOUT 300)
      endif()
    endif()
    target_sources(${program} PRIVATE ${test})
    # A program with listed cases (gtest filters) runs as one ctest test per case,
    # <program>_<last part of the case>: side by side, each with its own time limit.
    set(cases)
    if(HO_TSAN AND DEFINED HO_TSAN_FILTER_${target})
      set(cases ${HO_TSAN_FILTER_${target}})
    elseif(DEFINED HO_TEST_CASES_${target})
      set(cases ${HO_TEST_CASES_${target}})
    endif()
    set(names)
    if(cases)
      foreach(case ${cases})
        string(REGEX REPLACE ".*/" "" short ${case})
        add_test(NAME ${target}_${short} COMMAND ${program} --gtest_filter=${case})
        list(APPEND names ${target}_${short})
      endforeach()
    else()
      add_test(NAME ${target} COMMAND ${program} --test_file=${relative})
      set(names ${target})
    endif()
    # intercept_tls_get_addr=0: the leak checker's record of dynamic TLS, kept by intercepting
    # __tls_get_addr, reads glibc 2.36's thread vector wrongly once Mesa's threads have run, and
    # its scan at exit then faults ("Tracer caught signal 11") depending on the layout and the
    # number of cores. Our thread_local data sits in static TLS, which is still scanned.
    set_tests_properties(${names} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ENVIRONMENT "${HO_TEST_ENVIRONMENT}" TIMEOUT 300)
  endforeach()
endfunction()

# Every program the build links has a test that starts it: a link fault (a layout the loader
# refuses, "cannot apply additional memory protection after relocation") then fails the tests at
# once instead of the first person who runs that program. Test programs, benchmarks and fuzz
# replays are started by their own tests (ho_started_by_tests); the game and the tools get a test
# that runs them with a quick path that exits (ho_program_starts).
function(ho_started_by_tests target)
  set_property(TARGET ${target} PROPERTY HO_STARTED ON)
endfunction()

function(ho_program_starts target)
  add_test(NAME ${target}_starts COMMAND ${target} ${ARGN})
  set_tests_properties(${target}_starts PROPERTIES LABELS starts TIMEOUT 60)
  ho_started_by_tests(${target})
endfunction()

# Run once the whole tree is configured: a program no test starts fails the configure, naming it.
function(ho_check_every_program_starts)
  set(folders ${PROJECT_SOURCE_DIR})
  set(missing)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(started ${target} HO_STARTED)
      if(type STREQUAL "EXECUTABLE" AND NOT started)
        list(APPEND missing ${target})
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "No test starts these programs: ${names}. A test program, benchmark or fuzz "
                        "replay calls ho_started_by_tests; any other program ho_program_starts with "
                        "arguments that make it exit at once (cmake/Layers.cmake).")
  endif()
endfunction()
