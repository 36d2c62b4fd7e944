# Binaries that ship together in build/<preset>/bin/ and find each other there
# through RUNPATH $ORIGIN, whatever folder the package is copied to.
# Windows looks for a program's DLLs beside it anyway.
function(zarvel_runpath_origin target)
  if(WIN32)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
endfunction()

# A shared library shipped beside the game: nothing exported but what its
# sources mark.
function(zarvel_beside_game target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  zarvel_runpath_origin(${target})
endfunction()

# The engine, the audio library and the game: shared libraries lie beside the
# programs, so the game finds them through its RUNPATH as it finds the wrapper.
function(zarvel_core_library target)
  if(ZARVEL_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
endfunction()
