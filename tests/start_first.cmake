# Read by CTest after the GoogleTest lists. Tests that must wait out a protocol's own time-outs start first, so that
# everything else runs beside them instead of after them; CTest orders the rest by the times that it measured. They
# are also labelled `long`, which the quick retest of an edition (the `edition` test preset) leaves out. CTest knows
# no if(TEST) and passes over a name that this build lacks.
set(waiting_out_time_outs
    core.Transfers.ASilentPeerIsNamedAndTheBoardComesBack) # 21 ZMODEM waits of 3 s for a receiver
set_tests_properties(${waiting_out_time_outs} PROPERTIES COST 1000 LABELS long)

# MQTT over TLS is port 8883, which the board reaches as the PC's own port 8883: one broker there at a time.
set_tests_properties(core.TlsPeer.MqttOverTlsChecksTheBrokerAndSaysWhyItRefused/webrp2350
                     core.TlsPeer.MqttOverTlsChecksTheBrokerAndSaysWhyItRefused/web PROPERTIES RESOURCE_LOCK port_8883)
