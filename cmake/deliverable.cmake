# What the two deliverables (plugin/, i2c/) and the code both compile in share in their build.

# For every source of the calling folder. Nothing in the libraries throws. Without exception
# tables the static runtime's frame registration is not linked, and with it the thread library
# that left a thread handle, an event and a TLS slot behind at every unload: a host loading the
# library some thousand times ran out of TLS slots and was aborted.
function(trell_deliverable_sources)
  if(WIN32)
    add_compile_options(-fno-exceptions)
  endif()
endfunction()

# One of the DLLs a user installs: stdcall exports named by its .def file, copied into dist/.
function(trell_deliverable_dll target)
  trell_win32_dll(${target})
  trell_add_to_dist(${target})
endfunction()
