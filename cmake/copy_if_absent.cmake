# cmake -DFROM=file -DTO=file -P copy_if_absent.cmake: copies only when TO does not exist, so
# that a rebuild keeps what a user made of it.
if(NOT EXISTS "${TO}")
  configure_file("${FROM}" "${TO}" COPYONLY)
endif()
