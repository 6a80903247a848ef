# The sources of the libraries named, with their paths, for a test or fuzzer that compiles them
# again with its own sanitizers.
function(trell_sources_of var)
  set(all "")
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND "${dir}/")
    list(APPEND all ${sources})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()
