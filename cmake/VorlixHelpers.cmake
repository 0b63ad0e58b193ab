# Warnings and strict Qt defines for our own targets (never for generated code).
function(vorlix_strict_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VORLIX_DEVELOPER_MODE)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER QT_NO_FOREACH)
endfunction()

# Public headers live in src/ and are reached as <Vorlix/foo.h> or <Vorlix/Foo>;
# private headers as <Vorlix/private/...>. The build tree gets forwarding headers
# with the installed layout, so code compiles the same against either.
set(VORLIX_FORWARD_DIR ${CMAKE_BINARY_DIR}/include)

function(vorlix_public_headers)
    cmake_parse_arguments(arg "" "" "HEADERS;CLASSES" ${ARGN})
    foreach(h IN LISTS arg_HEADERS)
        get_filename_component(name ${h} NAME)
        get_filename_component(abs ${h} ABSOLUTE)
        file(CONFIGURE OUTPUT ${VORLIX_FORWARD_DIR}/Vorlix/${name}
             CONTENT "#include \"${abs}\"\n")
        install(FILES ${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Vorlix)
        # The API reference and the ABI check read these.
        set_property(GLOBAL APPEND PROPERTY VORLIX_PUBLIC_HEADER_FILES ${abs})
    endforeach()
    # CLASSES: pairs "ClassName header.h". Each class is exported from libVorlix6
    # (src/vorlix.map.in).
    while(arg_CLASSES)
        list(POP_FRONT arg_CLASSES cls hdr)
        set_property(TARGET Vorlix APPEND PROPERTY VORLIX_PUBLIC_CLASSES ${cls})
        file(CONFIGURE OUTPUT ${VORLIX_FORWARD_DIR}/Vorlix/${cls}
             CONTENT "#include \"${hdr}\"\n")
        install(FILES ${VORLIX_FORWARD_DIR}/Vorlix/${cls}
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Vorlix)
    endwhile()
endfunction()

# Private headers are reached as <Vorlix/private/...> from the build tree only: they are not
# installed, and their classes are exported from libVorlix6Internal alone (src/CMakeLists.txt).
# SUBDIR is the folder below Vorlix/private/ (empty, "ifaces" or "fakehw").
function(vorlix_private_headers)
    cmake_parse_arguments(arg "" "SUBDIR" "HEADERS" ${ARGN})
    set(dest Vorlix/private)
    if(arg_SUBDIR)
        set(dest ${dest}/${arg_SUBDIR})
    endif()
    foreach(h IN LISTS arg_HEADERS)
        get_filename_component(name ${h} NAME)
        get_filename_component(abs ${h} ABSOLUTE)
        file(CONFIGURE OUTPUT ${VORLIX_FORWARD_DIR}/${dest}/${name}
             CONTENT "#include \"${abs}\"\n")
    endforeach()
endfunction()

# Links the library's objects themselves into a target (the shared libraries, and vorlixctl,
# which uses private classes and is installed without libVorlix6Internal).
function(vorlix_link_library_objects target)
    get_property(objects GLOBAL PROPERTY VORLIX_OBJECT_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${objects})
endfunction()
