# Installs the program into a folder of its own, as scripts/run does, and fails unless the folder holds what Quillon
# needs to start and to run programs on its cores.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DEXPECTED=<path|path|...> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${errors}")
endif()

string(REPLACE "|" ";" expected "${EXPECTED}")
foreach(path IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "the installed program lacks ${path}")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
