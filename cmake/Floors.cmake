# The floors of the code. Each code folder is a library, vortelan_FOLDER, that stands on the
# libraries its line names and on nothing else: it sees its own headers and theirs, through an
# include folder of its own in the build tree (vortelan_floor in CMakeLists.txt), so that an
# include of any other folder's header fails the build at that file. A line names every library
# below its folder, also those reached through another; the loop at the end holds the table to
# that. The build reads this table, and so does the test that tries every wrong-way include
# (tests/floors.cmake).
set(VORTELAN_FLOORS platform widgets diagram ribbon track lang services ui updater)
set(VORTELAN_FLOOR_platform)
set(VORTELAN_FLOOR_widgets platform)
set(VORTELAN_FLOOR_diagram platform)
set(VORTELAN_FLOOR_ribbon)
set(VORTELAN_FLOOR_track platform)
set(VORTELAN_FLOOR_lang track platform)
set(VORTELAN_FLOOR_services lang track platform)
set(VORTELAN_FLOOR_ui services lang track diagram ribbon widgets platform)
set(VORTELAN_FLOOR_updater)
foreach(folder ${VORTELAN_FLOORS})
  foreach(below ${VORTELAN_FLOOR_${folder}})
    foreach(further ${VORTELAN_FLOOR_${below}})
      if(NOT further IN_LIST VORTELAN_FLOOR_${folder})
        message(FATAL_ERROR "${folder} stands on ${below}, which stands on ${further}: "
          "name ${further} in the floor of ${folder} too")
      endif()
    endforeach()
  endforeach()
endforeach()
