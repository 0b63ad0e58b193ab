# A backend reaches the frontend only through the contracts: its objects may not call the
# registry, the device records or the backend list. -DNM= -DOBJECTS=a.o;b.o...
set(forbidden "DeviceNotifier::instance|DeviceManagerPrivate|ManagerBasePrivate|DevicePrivate|BackendAccess")
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${NM} -u -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(rc)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]*(${forbidden})[^\n]*" calls "${symbols}")
    if(calls)
        list(JOIN calls "\n" calls)
        message(FATAL_ERROR "${object} calls into the registry:\n${calls}")
    endif()
endforeach()
