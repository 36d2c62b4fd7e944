# A build may take zarvel.dat from a host build made before it rather than making its
# own: the Windows build always (the generators run on the host), a test tier's build
# (the `long` preset in scripts/test) so that the generators and the package are not
# built twice. The package is the same whichever build type made it.
# _zarvel_dat_drive: what the build's programs put before the package's path (the
# Windows programs under wine see the root of the file system as drive Z:).
set(ZARVEL_DAT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/zarvel.dat)
set(_zarvel_host_dat ${ZARVEL_HOST_BUILD}/bin/zarvel.dat)
add_custom_command(OUTPUT ${ZARVEL_DAT}
  COMMAND ${CMAKE_COMMAND} -E copy ${_zarvel_host_dat} ${ZARVEL_DAT}
  DEPENDS ${_zarvel_host_dat}
  COMMENT "Copying zarvel.dat from ${ZARVEL_HOST_BUILD}" VERBATIM)
add_custom_target(zarvel_dat ALL DEPENDS ${ZARVEL_DAT})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/zarvel_dat_path.h
  CONTENT "#pragma once\n// Where the build writes the game's package.\n#define ZARVEL_DAT \"${_zarvel_dat_drive}${ZARVEL_DAT}\"\n")
