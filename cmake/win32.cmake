# Settings and helpers of the Windows build: static runtime, output folders, Wine tests.

# The Wine prefix of the tests that name it themselves (they take RESOURCE_LOCK wine_prefix and
# run one at a time), and the pool of its copies that every other Wine test runs on, each on a
# member no other test holds (scripts/wine-pool.sh): as many members as CTest runs tests at once.
set(TRELL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(TRELL_WINE_POOL_SIZE 4)
set(TRELL_WINE_POOL "${CMAKE_SOURCE_DIR}/scripts/wine-pool.sh;${TRELL_WINEPREFIX};${TRELL_WINE_POOL_SIZE}")
set(CMAKE_CROSSCOMPILING_EMULATOR "${TRELL_WINE_POOL};${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;@PREFIX@")
# CTest runs at most as many pool tests at once as the pool has members (each test takes one of
# the "wineprefix" slots this file names; the win32 test preset reads it), other tests beside
# them. Without the file a test waits in wine-pool.sh for a member to come free.
set(TRELL_WINE_POOL_SPEC "${CMAKE_BINARY_DIR}/wine-pool.json")
set(slots "")
foreach(k RANGE 1 ${TRELL_WINE_POOL_SIZE})
  list(APPEND slots "{\"id\": \"${k}\", \"slots\": 1}")
endforeach()
list(JOIN slots ", " slots)
file(WRITE "${TRELL_WINE_POOL_SPEC}"
  "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"wineprefix\": [${slots}]}]}\n")

# A test that runs on a member of the pool.
function(trell_pool_test name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix RESOURCE_GROUPS wineprefix:1)
endfunction()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(TRELL_DIST_DIR "${CMAKE_BINARY_DIR}/dist")

# Each DLL and program must need only system DLLs on the user's machine.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX STRSAFE_NO_DEPRECATE _WIN32_WINNT=0x0600)

# The sources are analysed as this build compiles them, with the tests: from its compile
# commands, beside the Wine tests, in parts that are tests of their own (a tool's source, with
# CLI11 and nlohmann-json, takes clang-tidy half a minute).
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(TRELL_TIDY_PARTS 32)
foreach(part RANGE 1 ${TRELL_TIDY_PARTS})
  add_test(NAME static_analysis_${part}
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/clang-tidy-win32.sh" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}"
            "${CMAKE_CXX_COMPILER}" 1 ${part}/${TRELL_TIDY_PARTS})
  set_tests_properties(static_analysis_${part} PROPERTIES LABELS static_analysis)
endforeach()

# GoogleTest, cross-built from the sources Debian installs.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# A DLL with undecorated stdcall exports named by its .def file.
function(trell_win32_dll target)
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
endfunction()

# Copies a deliverable into dist/, the folder a user puts next to the host application.
function(trell_add_to_dist target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TRELL_DIST_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${target}>" "${TRELL_DIST_DIR}/")
endfunction()

# A Windows test program run whole under Wine as one CTest test, on a prefix of the pool. Every
# such program gets the per-program override that makes our Hal.dll win over Wine's builtin one.
function(trell_add_wine_test name target)
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  trell_pool_test(${name})
  trell_wine_program(${target})
endfunction()

# A test program run as SHARDS tests, each running its share of the program's tests (gtest's
# sharding), so that a long table runs on several prefixes of the pool at once.
function(trell_add_wine_test_shards name target shards)
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    trell_add_wine_test(${name}_${i} ${target} ${ARGN})
    set_tests_properties(${name}_${i} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# Marks a program that loads Hal.dll under Wine (tests, hosts, tools).
function(trell_wine_program target)
  set_property(GLOBAL APPEND PROPERTY TRELL_WINE_PROGRAMS ${target})
endfunction()

# A COM server to register in the test prefix with regsvr32.
function(trell_wine_com_server target)
  set_property(GLOBAL APPEND PROPERTY TRELL_WINE_SERVERS ${target})
endfunction()

# Called once after every subdirectory: writes the overrides and adds the prefix fixture.
function(trell_finish_wine_tests)
  get_property(programs GLOBAL PROPERTY TRELL_WINE_PROGRAMS)
  get_property(servers GLOBAL PROPERTY TRELL_WINE_SERVERS)
  set(reg "REGEDIT4\n")
  foreach(p IN LISTS programs)
    string(APPEND reg "\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\$<TARGET_FILE_NAME:${p}>\\DllOverrides]\n\"hal\"=\"native\"\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/wine-overrides.reg" CONTENT "${reg}")
  set(server_files "")
  foreach(s IN LISTS servers)
    list(APPEND server_files "$<TARGET_FILE:${s}>")
  endforeach()
  add_test(NAME wine_prefix_up
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" up-pool "${TRELL_WINEPREFIX}" ${TRELL_WINE_POOL_SIZE}
            "${CMAKE_BINARY_DIR}/wine-overrides.reg" ${server_files})
  add_test(NAME wine_prefix_down
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" down "${TRELL_WINEPREFIX}" ${TRELL_WINE_POOL_SIZE})
  set_tests_properties(wine_prefix_up PROPERTIES FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine_prefix)
  set_tests_properties(wine_prefix_down PROPERTIES FIXTURES_CLEANUP wine_prefix RESOURCE_LOCK wine_prefix)
endfunction()
