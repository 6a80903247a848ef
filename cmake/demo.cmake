# build/win32/demo/: what a user would have on a machine with the card (the two tools and the
# two deliverables), with the simulated card in place of the real driver: the simulated driver
# libraries, its capture and grabber filters, and the satellite's transponder table, which
# switches simcard.dll to satellite mode, its scan list in dvbv5's form, and the EEPROM's
# contents, which it keeps.
set(TRELL_DEMO_DIR "${CMAKE_BINARY_DIR}/demo" CACHE INTERNAL "")
set(demo_targets trellhost trelli2c Kavelo_Trell I2C sim_hal sim_tuners simcard sim_filters)
set(copies "")
foreach(t IN LISTS demo_targets)
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${t}>" "${TRELL_DEMO_DIR}/")
endforeach()
add_custom_target(demo_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TRELL_DEMO_DIR}"
  ${copies}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/sim/data/transponders.txt"
          "${CMAKE_SOURCE_DIR}/sim/data/scan_list.conf" "${TRELL_DEMO_DIR}/"
  # The EEPROM keeps what the user wrote to it: the factory's contents only into a new folder.
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/sim/data/eeprom.txt -DTO=${TRELL_DEMO_DIR}/eeprom.txt
          -P "${CMAKE_SOURCE_DIR}/cmake/copy_if_absent.cmake"
  COMMENT "Assembling the demo folder"
  VERBATIM)
add_dependencies(demo_folder ${demo_targets})
