# The engine and the game libraries compile their sources in batches (a unity
# build): a batch parses the shared headers once instead of once per source,
# which more than halves their compile time. Turn it off (-DZARVEL_UNITY_BUILD=OFF)
# to rebuild one source alone after an edit, or to try a source on its own.
option(ZARVEL_UNITY_BUILD "Compile the engine and game libraries in batches of sources" ON)
set(ZARVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources a library batch holds in the unity build")

# Batches follow the order of the target's sources, so a batch holds neighbours of
# one folder, which share their headers.
function(zarvel_unity_library target)
  if(ZARVEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${ZARVEL_UNITY_BATCH_SIZE})
  endif()
endfunction()
