# Test programs: the tests/**/*_test.cpp of one folder listed in
# ZARVEL_TEST_FOLDER_PROGRAMS (below) form one GoogleTest program, compiled as a unity
# build in batches (ZARVEL_TEST_UNITY_BATCH sources a file), so that the headers and
# templates they share are compiled once a batch; sources whose cases run as tests of
# their own form a program per folder and set of labels. Each such source's code lies
# in a namespace named after its file, so that its names don't meet another's in a
# batch. In a folder not listed, each source is a program of its own. Every
# tests/fuzz/*_fuzz.cpp is one fuzz target.
# A test source names its ctest labels in a line "// labels: unit threads" near its
# top (default: unit). Each source keeps a program name of its own, its path below
# tests/ flattened (tests/src/Utilities/Settings_test.cpp: src_utilities_settings_test):
# in a folder's program, a target that builds that program, and a link to it which
# runs only the source's tests (tests/support/folder_main.cpp).
# Each test case runs through tests/support/isolate, which gives it its own working
# folder and HOME. The `unit` and `render` cases of a source run whole, shuffled, in one
# process, as one ctest test named by the source's path below tests/ (e.g.
# src/Utilities/Settings_test), labelled
# `whole` beside its own labels: a case that leans on an earlier one shows, and the run
# saves a sanitized start (and for drawing, a display and its shader compiles) per case. The other sources (windows, the real
# program, the long flows) run each case as a ctest test of its own, SUITE.CASE. The
# drawing sources form programs apart from the others of their folder.
#
# A Windows build makes a program of each folder's sources of the same labels (in
# batches, as above), and runs its tests under wine through tests/support/isolate-wine,
# each program whole as one ctest test (a wine start costs more than most sources'
# cases). It builds the engine's tests unless labelled
# `posix` (fork and wait, resource limits, the Linux and SDL layers), the game's tests
# labelled `windows` or named *_win32_test.cpp, and the Windows layer's own tests; no
# tools' tests, no fuzz replays, and none of the game's `render` or `ui` tests.
include(GoogleTest)
# Sources compiled together in one unity file of a folder's program: enough to share
# the headers' and templates' work, few enough to keep several cores busy.
set(ZARVEL_TEST_UNITY_BATCH 8 CACHE STRING "test sources per unity file")
# The cross build compiles the tests' own code (cases, helpers, GoogleTest's templates)
# unoptimised: at -O1 it cost most of that build, and it runs for moments. The engine
# and the game under test keep the build's optimisation.
# The sanitized builds compile it without line tables: they were a fifth of its
# compile time there, a sanitizer's report still names each function, and a failed
# check gives its own line.
set(ZARVEL_TEST_CODE_OPTIONS "")
if(WIN32)
  set(ZARVEL_TEST_CODE_OPTIONS -O0)
elseif(ZARVEL_SANITIZE)
  set(ZARVEL_TEST_CODE_OPTIONS -g0)
endif()
# The folders below tests/ whose sources form one program on Linux (a folder not
# listed keeps a program per source).
set(ZARVEL_TEST_FOLDER_PROGRAMS
  e2e lib/Quarn lib/Quarn/font lib/Quarn/graphics lib/Quarn/math lib/Quarn/movie lib/Quarn/resource
  lib/Quarn/sound lib/Quarn/sysdep/misc lib/Quarn/sysdep/opengl lib/Quarn/sysdep/posix
  lib/Quarn/sysdep/sdl lib/Quarn/utility lib/vestrel_wrapper lib/zaudio src src/Debug src/Gameplay
  src/Gameplay/AI src/Gameplay/World src/Ship src/Ship/ShipSystems src/UserInterface src/Utilities
  support tools)
if(WIN32)
  # Debian's googletest sources, built by the cross compiler.
  set(ZARVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources to build for Windows")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZARVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE ${ZARVEL_TEST_CODE_OPTIONS})
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

if(WIN32)
  set(ZARVEL_ISOLATE ${PROJECT_SOURCE_DIR}/tests/support/isolate-wine)
  set(ZARVEL_ISOLATE_ARGS "")
else()
  set(ZARVEL_ISOLATE ${PROJECT_SOURCE_DIR}/tests/support/isolate)
  # Without sanitizers (the long tests' release build) GL tests may use Mesa's fast rasteriser.
  if(ZARVEL_SANITIZE)
    set(ZARVEL_ISOLATE_ARGS "")
  else()
    set(ZARVEL_ISOLATE_ARGS --unsanitized)
  endif()
endif()

# Whether a test source belongs to this build's system (see the top of this file).
function(zarvel_test_for_system src labels out_var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${src})
  set(windows_only OFF)
  if(rel MATCHES "^lib/Quarn/sysdep/windows/" OR rel MATCHES "_win32_test\\.cpp$")
    set(windows_only ON)
  endif()
  if(NOT WIN32)
    if(windows_only)
      set(${out_var} OFF PARENT_SCOPE)
    else()
      set(${out_var} ON PARENT_SCOPE)
    endif()
    return()
  endif()
  set(keep ON)
  if("posix" IN_LIST labels OR rel MATCHES "^tools/" OR rel MATCHES "^lib/Quarn/sysdep/sdl/")
    set(keep OFF)
  elseif(("render" IN_LIST labels OR "ui" IN_LIST labels) AND NOT rel MATCHES "^lib/")
    # The engine's drawing tests run on WGL too; the game's stay Linux's.
    set(keep OFF)
  elseif(NOT rel MATCHES "^lib/" AND NOT "windows" IN_LIST labels)
    set(keep OFF)
  endif()
  if(windows_only)
    set(keep ON)
  endif()
  set(${out_var} ${keep} PARENT_SCOPE)
endfunction()

# Every test program, and nothing the tests don't run: scripts/tsan builds only this.
add_custom_target(zarvel_test_programs)

# Reads the labels a source file declares.
function(zarvel_source_labels src out_var)
  file(STRINGS ${src} label_lines REGEX "^// labels:" LIMIT_COUNT 1)
  if(label_lines)
    string(REGEX REPLACE "^// labels:[ ]*" "" labels "${label_lines}")
    string(STRIP "${labels}" labels)
    string(REGEX REPLACE "[ ]+" ";" labels "${labels}")
  else()
    set(labels unit)
  endif()
  set(${out_var} ${labels} PARENT_SCOPE)
endfunction()

# The environment label decides how isolate sets up the display.
function(zarvel_display_label labels out_var)
  set(kind unit)
  foreach(l render ui e2e)
    if(l IN_LIST labels)
      set(kind ${l})
    endif()
  endforeach()
  set(${out_var} ${kind} PARENT_SCOPE)
endfunction()

# Name of the program built from a test or fuzz source: its path below tests/, flattened.
function(zarvel_test_name src suffix out_var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${src})
  string(REGEX REPLACE "^lib/" "" rel "${rel}")
  string(REGEX REPLACE "\\.(cpp|c)$" "" rel "${rel}")
  string(REPLACE "/" "_" rel "${rel}")
  string(TOLOWER "${rel}" rel)
  set(${out_var} ${rel} PARENT_SCOPE)
endfunction()

function(zarvel_link_test_libs target)
  target_link_libraries(${target} PRIVATE quarn_internal)
  if(TARGET zarvel_game)
    target_link_libraries(${target} PRIVATE zarvel_game)
  endif()
  if(TARGET zarvel_test_support)
    target_link_libraries(${target} PRIVATE zarvel_test_support)
  endif()
endfunction()

# Collects a test source into the program of its folder and labels (Linux), or
# makes its own program (Windows): zarvel_add_gtest_programs() then makes them.
function(zarvel_add_gtest src)
  zarvel_source_labels(${src} labels)
  if(ZARVEL_TEST_LABEL_FILTER AND NOT ZARVEL_TEST_LABEL_FILTER IN_LIST labels)
    return()
  endif()
  zarvel_test_for_system(${src} "${labels}" for_system)
  if(NOT for_system)
    return()
  endif()
  zarvel_test_name(${src} "" name)
  # The sources of one folder form one program, apart from those whose cases run as
  # tests of their own: those share a program with the sources of the same labels,
  # which the tests found in the program are given.
  get_filename_component(dir ${src} DIRECTORY)
  zarvel_test_name(${dir} "" group)
  zarvel_runs_whole("${labels}" whole)
  zarvel_display_label("${labels}" kind)
  if(NOT whole OR NOT kind STREQUAL "unit")
    string(REPLACE ";" "_" label_key "${labels}")
    string(APPEND group "_${label_key}")
  endif()
  string(APPEND group "_tests")
  # A folder not listed keeps a program per source (on Linux: a Windows build groups
  # every folder).
  file(RELATIVE_PATH rel_dir ${PROJECT_SOURCE_DIR}/tests ${dir})
  if(NOT rel_dir IN_LIST ZARVEL_TEST_FOLDER_PROGRAMS AND NOT WIN32)
    set(group ${name})
  endif()
  get_property(groups GLOBAL PROPERTY ZARVEL_TEST_GROUPS)
  if(NOT group IN_LIST groups)
    set_property(GLOBAL APPEND PROPERTY ZARVEL_TEST_GROUPS ${group})
    set_property(GLOBAL PROPERTY ZARVEL_TEST_GROUP_LABELS_${group} "${labels}")
  endif()
  set_property(GLOBAL APPEND PROPERTY ZARVEL_TEST_GROUP_SOURCES_${group} ${src})
  set_property(GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${name} ${group})
  set_property(GLOBAL PROPERTY ZARVEL_TEST_LABELS_${name} "${labels}")
endfunction()

# Whether a source of these labels runs whole, as one test (see the top of this file).
function(zarvel_runs_whole labels out_var)
  zarvel_display_label("${labels}" kind)
  if((kind STREQUAL "unit" OR kind STREQUAL "render") AND NOT "long" IN_LIST labels AND NOT WIN32)
    set(${out_var} ON PARENT_SCOPE)
  else()
    set(${out_var} OFF PARENT_SCOPE)
  endif()
endfunction()

# The program target that holds the tests of the source whose own program would be
# called NAME (e.g. tools_quarnpkg_test), or "" if it is not built.
function(zarvel_test_program name out_var)
  get_property(group GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${name})
  if(group)
    set(${out_var} ${group} PARENT_SCOPE)
  elseif(TARGET ${name})
    set(${out_var} ${name} PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()

# The file that runs just the tests of the source called NAME: on Linux a link to its
# folder's program, named as the source's own program was (see folder_main.cpp).
function(zarvel_test_file name out_var)
  get_property(group GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${name})
  if(group)
    set(${out_var} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} PARENT_SCOPE)
  else()
    set(${out_var} $<TARGET_FILE:${name}> PARENT_SCOPE)
  endif()
endfunction()

# Whether this build is the sanitized one that runs every test but the `long` ones
# (scripts/test runs those on the `long` preset's release build).
function(zarvel_long_elsewhere out_var)
  if(ZARVEL_SANITIZE AND NOT ZARVEL_TEST_LABEL_FILTER AND NOT WIN32)
    set(${out_var} ON PARENT_SCOPE)
  else()
    set(${out_var} OFF PARENT_SCOPE)
  endif()
endfunction()

# In that build the programs that only the long tests use are compiled on request,
# not with the rest: `cmake --build --preset debug --target zarvel_long_tests` builds
# them for `ctest --preset debug -L long`. Until then each such program stands in
# the test list as NAME_NOT_BUILT, with the program's labels.
function(zarvel_long_on_request target labels)
  zarvel_long_elsewhere(elsewhere)
  if(NOT elsewhere OR NOT "long" IN_LIST labels)
    return()
  endif()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  if(NOT TARGET zarvel_long_tests)
    add_custom_target(zarvel_long_tests)
  endif()
  add_dependencies(zarvel_long_tests ${target})
endfunction()

# A test program of the given sources, all with the same labels (FOLDER: a folder's).
function(zarvel_add_gtest_program name sources labels)
  zarvel_display_label("${labels}" kind)
  add_executable(${name} ${sources})
  zarvel_link_test_libs(${name})
  target_compile_options(${name} PRIVATE ${ZARVEL_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE GTest::gmock)
  # A folder's program brings a main of its own (see zarvel_add_gtest_programs).
  if(NOT "FOLDER" IN_LIST ARGN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(TARGET zarvel_test_pch)
    target_precompile_headers(${name} REUSE_FROM zarvel_test_pch)
  endif()
  if((kind STREQUAL "render" OR kind STREQUAL "ui") AND TARGET zarvel_keep_modules)
    target_link_libraries(${name} PRIVATE zarvel_keep_modules)
  endif()
  add_dependencies(zarvel_test_programs ${name})
  zarvel_long_on_request(${name} "${labels}")
  set(isolate_args ${ZARVEL_ISOLATE_ARGS})
  if(WIN32)
    if("wine_profile" IN_LIST labels)
      list(APPEND isolate_args --profile)
    endif()
    if("nosound" IN_LIST labels)
      list(APPEND isolate_args --nosound)
    endif()
  endif()
  # Under wine every test runs on the tier's display.
  if(WIN32 AND NOT kind STREQUAL "e2e")
    set(kind unit)
  endif()
  set(emulator ${ZARVEL_ISOLATE} ${isolate_args} ${kind})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
endfunction()

# Every folder's program, its sources compiled in batches (a unity build: the headers
# and templates they share are compiled once a batch), a link per source named as the
# source's own program was, and the tests of each source.
function(zarvel_add_gtest_programs)
  get_property(groups GLOBAL PROPERTY ZARVEL_TEST_GROUPS)
  foreach(group IN LISTS groups)
    get_property(sources GLOBAL PROPERTY ZARVEL_TEST_GROUP_SOURCES_${group})
    get_property(labels GLOBAL PROPERTY ZARVEL_TEST_GROUP_LABELS_${group})
    if(WIN32)
      zarvel_add_windows_programs(${group} "${sources}" "${labels}")
      continue()
    endif()
    # A program of one source, in a folder not listed, is that source's own.
    get_property(program_of_one GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${group})
    if(program_of_one STREQUAL group)
      zarvel_add_gtest_program(${group} "${sources}" "${labels}")
      zarvel_add_gtest_cases(${group} "${sources}" "${labels}")
      continue()
    endif()
    # The program learns its sources' names, to run one source's tests when started
    # through that source's link.
    set(names "")
    set(links "")
    foreach(src IN LISTS sources)
      zarvel_test_name(${src} "" name)
      string(APPEND names "    \"${name}\",\n")
      list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${group}>
        ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
    endforeach()
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${group}_sources.cpp)
    file(CONFIGURE OUTPUT ${list_file} CONTENT
      "// Made by the build: the test sources of this program.\nextern const char *const zarvel_test_program = \"${group}\";\nextern const char *const zarvel_test_sources[] = {\n${names}    nullptr};\n")
    zarvel_add_gtest_program(${group} "${sources};${list_file}" "${labels}" FOLDER)
    target_link_libraries(${group} PRIVATE zarvel_folder_main)
    set_source_files_properties(${list_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_target_properties(${group} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZARVEL_TEST_UNITY_BATCH})
    add_custom_command(TARGET ${group} POST_BUILD ${links} VERBATIM)
    foreach(src IN LISTS sources)
      zarvel_test_name(${src} "" name)
      # `--target NAME` still builds what runs a source's tests.
      add_custom_target(${name})
      add_dependencies(${name} ${group})
    endforeach()
    zarvel_add_gtest_cases(${group} "${sources}" "${labels}")
  endforeach()
endfunction()

# The Windows programs of one folder's sources of the same labels: one program, its
# sources compiled in batches, run whole as one test (a wine start costs more than most
# sources' cases). A source marked ZARVEL_TEST_OWN_PROGRAM defines names the engine
# calls (quarn_main, stand-ins for a layer's functions): it keeps a program of its own,
# so that its stand-ins replace nothing the folder's other tests need.
function(zarvel_add_windows_programs group sources labels)
  set(together "")
  foreach(src IN LISTS sources)
    zarvel_test_name(${src} "" name)
    get_source_file_property(alone ${src} ZARVEL_TEST_OWN_PROGRAM)
    if(alone)
      set_property(GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${name} ${name})
      zarvel_add_gtest_program(${name} "${src}" "${labels}")
      zarvel_add_gtest_cases(${name} "${src}" "${labels}")
    else()
      list(APPEND together ${src})
    endif()
  endforeach()
  list(LENGTH together count)
  if(count EQUAL 0)
    return()
  endif()
  if(count EQUAL 1)
    # One source: its own program, under its own name.
    zarvel_test_name(${together} "" name)
    set_property(GLOBAL PROPERTY ZARVEL_TEST_PROGRAM_${name} ${name})
    zarvel_add_gtest_program(${name} "${together}" "${labels}")
    zarvel_add_gtest_cases(${name} "${together}" "${labels}")
    return()
  endif()
  zarvel_add_gtest_program(${group} "${together}" "${labels}")
  set_target_properties(${group} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZARVEL_TEST_UNITY_BATCH})
  foreach(src IN LISTS together)
    zarvel_test_name(${src} "" name)
    # `--target NAME` still builds what runs a source's tests.
    add_custom_target(${name})
    add_dependencies(${name} ${group})
  endforeach()
  zarvel_add_gtest_cases(${group} "${together}" "${labels}")
endfunction()

# The ctest tests of the program NAME holding SOURCES.
function(zarvel_add_gtest_cases name sources labels)
  get_target_property(emulator ${name} CROSSCOMPILING_EMULATOR)
  zarvel_display_label("${labels}" kind)
  # Under wine each process start costs a good part of a second, more than most cases:
  # a Windows test program runs as one test, all its cases in one process.
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    # A folder's program runs the cases of several sources: a busy machine of two
    # cores takes minutes over the real program's starts.
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 1200)
    if(ZARVEL_DAT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZARVEL_DAT=${ZARVEL_DAT}")
    endif()
    # Every test shares the prefix's profile: tests using its AppData or Documents
    # (label wine_profile) run one at a time, and isolate-wine empties those folders.
    set(locks "")
    if("wine_profile" IN_LIST labels)
      list(APPEND locks wine_profile)
    endif()
    # Focus, the pointer and full screen belong to the one display: one test at a time.
    # A drawing test's window takes the focus and covers the pointer's place, so it
    # waits for them too.
    if("wine_display" IN_LIST labels OR "render" IN_LIST labels OR "ui" IN_LIST labels)
      list(APPEND locks wine_display)
    endif()
    if(locks)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    return()
  endif()
  # Every test learns where the built package lies.
  set(environment "")
  if(ZARVEL_DAT)
    set(environment "ZARVEL_DAT=${ZARVEL_DAT}")
  endif()
  zarvel_runs_whole("${labels}" whole)
  if(whole)
    # A sanitized start costs more than most unit cases, and listing the cases as the
    # program is linked costs one more: each source's tests run whole, as one test,
    # through the source's link.
    foreach(src IN LISTS sources)
      file(RELATIVE_PATH test_name ${PROJECT_SOURCE_DIR}/tests ${src})
      string(REGEX REPLACE "\\.cpp$" "" test_name "${test_name}")
      zarvel_test_name(${src} "" program_name)
      zarvel_test_file(${program_name} program_file)
      get_property(labels GLOBAL PROPERTY ZARVEL_TEST_LABELS_${program_name})
      # ctest starts the tests of highest cost first: the programs of most cases, so
      # that on a few cores they don't form the tail of a run.
      file(STRINGS ${src} case_lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
      list(LENGTH case_lines cases)
      add_test(NAME ${test_name} COMMAND ${emulator} ${program_file} --gtest_shuffle)
      set_tests_properties(${test_name} PROPERTIES LABELS "${labels};whole" TIMEOUT 1800 COST ${cases})
      if(environment)
        set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}")
      endif()
    endforeach()
    return()
  endif()
  # Parameter values stay out of test names: some print raw bytes that differ per run.
  # The cases are listed as each program is linked, in parallel with the build; listed
  # before the tests instead, hundreds of sanitized programs would start one by one.
  # A case named SecondProcess... is the other half of a case that starts its own program
  # again to run it (e.g. a load in a fresh process): alone it has nothing to do, so it is
  # no test of its own.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    TEST_FILTER "-*.SecondProcess*"
    DISCOVERY_MODE POST_BUILD
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # gtest_discover_tests splits list-valued properties, so the labels are set by a
  # script of our own that ctest includes after the discovered tests.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(test_properties "LABELS \"${labels}\"")
  if(environment)
    string(APPEND test_properties " ENVIRONMENT \"${environment}\"")
  endif()
  # Whole flows played under the sanitizers take minutes, not seconds. A high cost
  # makes ctest start them first, so on a few cores they don't form the tail of a run.
  if("long" IN_LIST labels)
    string(APPEND test_properties " TIMEOUT 2400 COST 100000")
  endif()
  # A start of the real program under the sanitizers on a busy machine of two
  # cores takes minutes: its tests wait on its progress, and ctest waits longer.
  if("e2e" IN_LIST labels AND NOT "long" IN_LIST labels)
    string(APPEND test_properties " TIMEOUT 1800")
  endif()
  # A program not built (see zarvel_long_on_request) stands as NAME_NOT_BUILT: it keeps
  # the labels, so that runs which leave its label out leave it out too.
  file(WRITE ${labels_script}
    "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${test_properties})\nelse()\n  set_tests_properties(${name}_NOT_BUILT PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# An input may not make a reader ask for more in one block than any file the game
# reads could need. The corpus replays and scripts/fuzz and scripts/fuzz-all (which
# take it from build/fuzz/fuzz-env.sh) hold every input to this one limit, so that a
# finding cannot pass the one and fail the other.
set(ZARVEL_FUZZ_ASAN_OPTIONS "max_allocation_size_mb=1024")
if(ZARVEL_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-env.sh
    "# Made by cmake/ZarvelTesting.cmake for scripts/fuzz and scripts/fuzz-all.\nexport ASAN_OPTIONS=\"${ZARVEL_FUZZ_ASAN_OPTIONS}\${ASAN_OPTIONS:+:\$ASAN_OPTIONS}\"\n")
endif()

# Under gcc a fuzz target is a plain program that replays its seed corpus, so every
# test run feeds the corpus through the reader under the sanitizers.
function(zarvel_add_fuzz_target src)
  # Replays of the corpora stay on Linux.
  if(WIN32)
    return()
  endif()
  zarvel_test_name(${src} "" name)
  string(REGEX REPLACE "_fuzz$" "" corpus_name "${name}")
  string(REGEX REPLACE "^fuzz_" "" corpus_name "${corpus_name}")
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${corpus_name})
  add_executable(${name} ${src})
  zarvel_link_test_libs(${name})
  # Targets that read the built package find it without the environment.
  if(ZARVEL_DAT)
    target_compile_definitions(${name} PRIVATE ZARVEL_DAT_PATH="${ZARVEL_DAT}")
  endif()
  if(ZARVEL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    if(ZARVEL_TEST_LABEL_FILTER AND NOT ZARVEL_TEST_LABEL_FILTER STREQUAL "unit")
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    add_dependencies(zarvel_test_programs ${name})
    add_test(NAME ${name}.corpus COMMAND ${ZARVEL_ISOLATE} ${ZARVEL_ISOLATE_ARGS} unit $<TARGET_FILE:${name}> ${corpus})
    set_tests_properties(${name}.corpus PROPERTIES LABELS "unit;fuzz" TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=${ZARVEL_FUZZ_ASAN_OPTIONS}")
  endif()
endfunction()
