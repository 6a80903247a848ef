# The release number lives in one place, the project() line of the root CMakeLists.txt. From it
# the build generates the header the tools print with --version, and (Windows build) the version
# resource of every shipped file, which Windows shows in the file's properties.
set(TRELL_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(TRELL_PRODUCT "Kavelo Trell DM1105 DVB-S")
set(TRELL_COMPANY "Kavelo Trell contributors")
set(TRELL_COPYRIGHT_YEAR 2026)
set(TRELL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/packaging/trell_version.h.in" "${TRELL_GENERATED_DIR}/trell_version.h" @ONLY)

# Gives a shipped DLL or program its VERSIONINFO resource: product and file version, company,
# description, original file name.
function(trell_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(TRELL_FILE_TYPE "VFT_DLL")
    set(TRELL_FILE_NAME "${target}.dll")
  else()
    set(TRELL_FILE_TYPE "VFT_APP")
    set(TRELL_FILE_NAME "${target}.exe")
  endif()
  set(TRELL_INTERNAL_NAME "${target}")
  set(TRELL_FILE_DESCRIPTION "${description}")
  set(rc "${TRELL_GENERATED_DIR}/${target}_version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/packaging/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
