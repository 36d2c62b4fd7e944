# The Windows build (preset `windows`, cmake/mingw-w64-x86_64.cmake): the package
# from a host build, and the manifest every program embeds.

# M_PI and its kin, which glibc's headers declare in every C++ build.
add_compile_definitions(_USE_MATH_DEFINES)

# A DLL exports its own functions only, never those of the static run-times inside it
# (two DLLs exporting the unwinder's functions cannot be linked together).
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--exclude-libs,ALL")

# The generators run on the host, so zarvel.dat comes from a Linux build of the tree.
set(ZARVEL_HOST_BUILD ${PROJECT_SOURCE_DIR}/build/debug CACHE PATH
  "A host build of this tree whose bin/zarvel.dat the Windows build copies")
set(_zarvel_host_dat ${ZARVEL_HOST_BUILD}/bin/zarvel.dat)
if(NOT EXISTS ${_zarvel_host_dat})
  message(FATAL_ERROR "The Windows build copies zarvel.dat from a host build, and "
    "${_zarvel_host_dat} does not exist: build the debug preset first "
    "(cmake --preset debug && cmake --build --preset debug --target zarvel_dat), "
    "or name another host build with -DZARVEL_HOST_BUILD=FOLDER.")
endif()
# The programs see the package under wine, where the root of the file system is drive Z:.
set(_zarvel_dat_drive "Z:")
include(${CMAKE_CURRENT_LIST_DIR}/ZarvelHostPackage.cmake)

# Every program carries the manifest: without it Windows answers version queries as
# Windows 8. The resource is compiled once here and given to every link of a program.
set(_zarvel_manifest_dir ${PROJECT_SOURCE_DIR}/cmake/windows)
set(_zarvel_manifest_obj ${CMAKE_BINARY_DIR}/manifest/manifest.res.o)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/manifest)
separate_arguments(_zarvel_rc_flags UNIX_COMMAND "${CMAKE_RC_FLAGS}")
execute_process(
  COMMAND ${CMAKE_RC_COMPILER} ${_zarvel_rc_flags} --input-format=rc --output-format=coff
    -I ${_zarvel_manifest_dir} ${_zarvel_manifest_dir}/manifest.rc ${_zarvel_manifest_obj}
  RESULT_VARIABLE _zarvel_rc_status
  ERROR_VARIABLE _zarvel_rc_error)
if(NOT _zarvel_rc_status EQUAL 0)
  message(FATAL_ERROR "windres could not compile the manifest: ${_zarvel_rc_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${_zarvel_manifest_dir}/manifest.rc ${_zarvel_manifest_dir}/zarvel.manifest)
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_zarvel_manifest_obj}")

# The program's icon: artgen and icopack run in the host build, whose zarvel.ico
# windres wraps into a resource object that ZarvelGame links.  A host build made
# before the icon existed gives a program without one.
set(ZARVEL_HOST_ICON ${ZARVEL_HOST_BUILD}/bin/zarvel.ico CACHE FILEPATH
  "The icon file of a host build that the Windows program embeds")
if(EXISTS ${ZARVEL_HOST_ICON})
  set(ZARVEL_ICON_OBJECT ${CMAKE_BINARY_DIR}/icon/icon.res.o)
  add_custom_command(OUTPUT ${ZARVEL_ICON_OBJECT}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZARVEL_HOST_ICON} ${CMAKE_BINARY_DIR}/icon/zarvel.ico
    COMMAND ${CMAKE_RC_COMPILER} ${_zarvel_rc_flags} --input-format=rc --output-format=coff
      -I ${CMAKE_BINARY_DIR}/icon ${_zarvel_manifest_dir}/icon.rc ${ZARVEL_ICON_OBJECT}
    DEPENDS ${ZARVEL_HOST_ICON} ${_zarvel_manifest_dir}/icon.rc
    COMMENT "Compiling the program's icon resource" VERBATIM)
  add_custom_target(zarvel_icon_resource DEPENDS ${ZARVEL_ICON_OBJECT})
else()
  message(WARNING "${ZARVEL_HOST_ICON} does not exist: ZarvelGame.exe is built without its icon "
    "(build the host's zarvel_icon target, or name the file with -DZARVEL_HOST_ICON=FILE)")
endif()
