# Installs the build tree into a scratch prefix, builds examples/downstream against that
# installation (never the build tree) with CMake and with pkg-config, runs both on a machine
# file, and checks that the package files and the library show the public API only.
# -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DMACHINE= -DCXX= -DCXX_FLAGS= (the flags Vorlix was
# built with) -DNM= -DPKG_CONFIG=
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
    message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(h Device DeviceNotifier DeviceInterface FakeMachine VorlixVersion)
    if(NOT EXISTS ${prefix}/include/Vorlix/${h})
        message(FATAL_ERROR "not installed: include/Vorlix/${h}")
    endif()
endforeach()
if(EXISTS ${prefix}/include/Vorlix/private)
    message(FATAL_ERROR "private headers are installed: include/Vorlix/private")
endif()

# The library exports the public classes only.
file(GLOB_RECURSE libraries ${prefix}/*/libVorlix6.so.*.*)
list(GET libraries 0 library)
execute_process(COMMAND ${NM} -DC --defined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "${NM} failed on ${library}")
endif()
string(REGEX MATCHALL "[^\n]*Vorlix::(Backends|Ifaces|BackendAccess)::[^\n]*" leaks "${symbols}")
if(leaks)
    list(JOIN leaks "\n" leaks)
    message(FATAL_ERROR "${library} exports private symbols:\n${leaks}")
endif()

# The CMake package names public dependencies only, each include directory once.
file(GLOB_RECURSE targets_file ${prefix}/*/Vorlix6Targets.cmake)
file(GLOB_RECURSE config_file ${prefix}/*/Vorlix6Config.cmake)
file(READ ${targets_file} targets)
file(READ ${config_file} config)
if(targets MATCHES "Xml|DBus|udev|mount|blkid" OR config MATCHES "Xml|DBus")
    message(FATAL_ERROR "the CMake package asks for a private dependency:\n${config}\n${targets}")
endif()
string(REGEX MATCH "INTERFACE_INCLUDE_DIRECTORIES \"([^\"]*)\"" _ "${targets}")
set(includes "${CMAKE_MATCH_1}")
set(unique ${includes})
list(REMOVE_DUPLICATES unique)
if(NOT includes STREQUAL unique)
    message(FATAL_ERROR "INTERFACE_INCLUDE_DIRECTORIES lists a directory twice: ${includes}")
endif()

function(run_downstream program what)
    set(ENV{VORLIX_FAKEHW} ${MACHINE})
    set(ENV{QT_LOGGING_RULES} "default.debug=false")
    execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
    message("${what}:\n${out}")
    if(rc OR NOT out MATCHES "/org/vorlix/fakehw/")
        message(FATAL_ERROR "the downstream program built with ${what} printed no device")
    endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/downstream -B ${WORK_DIR}/build
                        -G Ninja -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "configuring the downstream project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the downstream project failed")
endif()
run_downstream(${WORK_DIR}/build/vorlix-downstream CMake)

# pkg-config: the flags of the library and of QtCore, nothing of its private dependencies.
file(GLOB_RECURSE pcfiles ${prefix}/*/vorlix6.pc)
if(NOT pcfiles)
    message(FATAL_ERROR "vorlix6.pc not installed")
endif()
list(GET pcfiles 0 pcfile)
get_filename_component(pcdir ${pcfile} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs vorlix6
                OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(rc)
    message(FATAL_ERROR "pkg-config does not find vorlix6")
endif()
message("pkg-config --cflags --libs vorlix6: ${flags}")
if(flags MATCHES "Xml|XML|DBus|udev|mount|blkid" OR NOT flags MATCHES "-lVorlix6"
   OR NOT flags MATCHES "-lQt6Core")
    message(FATAL_ERROR "vorlix6.pc gives wrong flags: ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
execute_process(COMMAND ${CXX} -std=c++17 -fPIC ${cxx_flags}
                        ${SOURCE_DIR}/examples/downstream/main.cpp -o ${WORK_DIR}/pc-downstream
                        ${flags}
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building the downstream program with pkg-config's flags failed")
endif()
get_filename_component(libdir ${library} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${libdir})
run_downstream(${WORK_DIR}/pc-downstream pkg-config)
