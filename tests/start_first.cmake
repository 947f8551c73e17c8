# Read by CTest after the GoogleTest lists. Tests that must wait out a protocol's own time-outs start first, so that
# everything else runs beside them instead of after them; CTest orders the rest by the times that it measured.
cmake_policy(PUSH)
cmake_policy(SET CMP0064 NEW) # if(TEST)
set(waiting_out_time_outs
    core.Transfers.ASilentPeerIsNamedAndTheBoardComesBack) # 21 ZMODEM waits of 3 s for a receiver
foreach(test IN LISTS waiting_out_time_outs)
    if(TEST ${test})
        set_tests_properties(${test} PROPERTIES COST 1000)
    endif()
endforeach()
cmake_policy(POP)
