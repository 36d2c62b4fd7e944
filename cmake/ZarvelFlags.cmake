# Warnings and sanitizers shared by every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC 12 at -O2 and above misreads the copies of std::string it inlines (operator+ of a
# literal and a string, a short literal appended): it reports copies that overlap or
# leave the object (-Wrestrict, -Wstringop-overflow, -Wstringop-overread, -Warray-bounds)
# which the library never makes, all within its own char_traits.h. The game and the
# engine silence them at their few sites (src/Utilities/GccStringWarning.h); the tests
# and tools, which build such strings everywhere and run under AddressSanitizer in the
# debug build, take this list in their folders.
set(ZARVEL_GCC_STRING_FALSE_POSITIVES "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZARVEL_GCC_STRING_FALSE_POSITIVES -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
    -Wno-array-bounds)
endif()

# Hundreds of test programs link the whole game: LLVM's linker does it in a
# fraction of the default linker's time. Without it the default one is used.
# Debian's mingw-w64 GCC was built naming its GNU linker, and takes -fuse-ld=lld
# without effect (it only looks beside that one): there the driver runs LLVM's
# linker in place of collect2 through its -wrapper, for programs. The two DLLs
# keep the GNU linker: they leave out the static run-times' symbols with
# --exclude-libs, which this LLVM's MinGW linker lacks.
include(CheckLinkerFlag)
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(ZARVEL_LD_LLD ld.lld)
  if(ZARVEL_LD_LLD)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -wrapper ${CMAKE_CURRENT_LIST_DIR}/collect2-to-lld")
  endif()
else()
  check_linker_flag(CXX "-fuse-ld=lld" ZARVEL_HAVE_LLD)
  if(ZARVEL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# The shared engine calls the game's entry point, which only the game's program
# defines: test programs link the engine without one.
if(ZARVEL_SHARED_LIBS)
  add_link_options(-Wl,--allow-shlib-undefined)
endif()

if(ZARVEL_SANITIZE)
  set(_zarvel_san_flags "")
  foreach(san IN LISTS ZARVEL_SANITIZE)
    list(APPEND _zarvel_san_flags -fsanitize=${san})
  endforeach()
  if("undefined" IN_LIST ZARVEL_SANITIZE)
    list(APPEND _zarvel_san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_zarvel_san_flags} -fno-omit-frame-pointer)
  add_link_options(${_zarvel_san_flags})
endif()

# The tests' own sources are compiled without UndefinedBehaviorSanitizer: it cost
# about a third of each test object's compile, and the code it guards is the
# engine's and the game's, which keep it. Programs still link its runtime, which
# that code needs. Called from the folder of the tests; SOURCES are product
# sources compiled into targets of that folder, which keep the checks.
function(zarvel_tests_without_ubsan)
  if(NOT "undefined" IN_LIST ZARVEL_SANITIZE)
    return()
  endif()
  set(ubsan_flags -fsanitize=undefined -fno-sanitize-recover=undefined)
  get_directory_property(options COMPILE_OPTIONS)
  list(REMOVE_ITEM options ${ubsan_flags})
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  if(ARGN)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${ubsan_flags}")
  endif()
endfunction()

if(ZARVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang")
  endif()
  # A fuzzer keeps only inputs that end the process: undefined behaviour must halt
  # it, as in the debug build, or the report scrolls by and the input is lost.
  # Leak detection stays on (ASan's default, and libFuzzer's -detect_leaks=1).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
