# The API reference and the ABI check. The API reference from the public headers (vorlix_public_headers): the target vorlix_docs
# writes HTML and, with qhelpgenerator, vorlix6.qch into <build>/docs; the test api_docs fails
# on an undocumented public class, function, property, signal or enumerator.
find_program(DOXYGEN_EXECUTABLE doxygen)
find_program(VORLIX_QHELPGENERATOR qhelpgenerator
    HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/libexec /usr/lib/qt6/bin)

get_property(VORLIX_DOCS_HEADERS GLOBAL PROPERTY VORLIX_PUBLIC_HEADER_FILES)
list(REMOVE_DUPLICATES VORLIX_DOCS_HEADERS)
list(SORT VORLIX_DOCS_HEADERS)
set(VORLIX_DOCS_MD ${PROJECT_SOURCE_DIR}/docs/api.md ${PROJECT_SOURCE_DIR}/docs/testing.md)
list(JOIN VORLIX_DOCS_HEADERS " \\\n                         " VORLIX_DOCS_INPUT)
list(JOIN VORLIX_DOCS_MD " " md)
string(APPEND VORLIX_DOCS_INPUT " \\\n                         ${md}")

function(vorlix_doxyfile file output qhp)
    set(VORLIX_DOCS_OUTPUT ${output})
    set(VORLIX_DOCS_QHP ${qhp})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${file} @ONLY)
endfunction()

if(DOXYGEN_EXECUTABLE)
    set(qhp NO)
    if(VORLIX_QHELPGENERATOR)
        set(qhp YES)
    else()
        message(STATUS "qhelpgenerator not found (apt-get install qt6-documentation-tools): "
                       "vorlix_docs writes HTML only")
    endif()
    vorlix_doxyfile(${PROJECT_BINARY_DIR}/Doxyfile ${PROJECT_BINARY_DIR}/docs ${qhp})
    add_custom_target(vorlix_docs
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
        COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/Doxyfile
        COMMAND ${CMAKE_COMMAND} -E cat ${PROJECT_BINARY_DIR}/docs/warnings.log
        DEPENDS ${VORLIX_DOCS_HEADERS} ${VORLIX_DOCS_MD}
        COMMENT "Writing the API reference into ${PROJECT_BINARY_DIR}/docs"
        VERBATIM)
    if(VORLIX_BUILD_TESTS)
        # HTML only, into a directory of its own: the check needs no qhelpgenerator.
        vorlix_doxyfile(${PROJECT_BINARY_DIR}/Doxyfile.check ${PROJECT_BINARY_DIR}/docs-check NO)
        add_test(NAME api_docs
            COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${DOXYGEN_EXECUTABLE}
                    -DDOXYFILE=${PROJECT_BINARY_DIR}/Doxyfile.check
                    -DOUTPUT=${PROJECT_BINARY_DIR}/docs-check
                    -P ${PROJECT_SOURCE_DIR}/cmake/CheckApiDocs.cmake)
        set_tests_properties(api_docs PROPERTIES LABELS docs)
    endif()
else()
    message(STATUS "doxygen not found (apt-get install doxygen): no API reference, no api_docs test")
endif()

# --- The ABI check -------------------------------------------------------------------------
# abi_check compares libVorlix6 with abi/libVorlix6.abi; vorlix_abi_baseline writes that file
# from this build. It needs the debug information of a Debug or RelWithDebInfo build.
find_program(ABIDW_EXECUTABLE abidw)
find_program(ABIDIFF_EXECUTABLE abidiff)
if(ABIDW_EXECUTABLE AND ABIDIFF_EXECUTABLE AND CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
    list(JOIN VORLIX_DOCS_HEADERS "," abi_headers)
    set(abi_args -DABIDW=${ABIDW_EXECUTABLE} -DABIDIFF=${ABIDIFF_EXECUTABLE}
        -DLIBRARY=$<TARGET_FILE:Vorlix6> -DBASELINE=${PROJECT_SOURCE_DIR}/abi/libVorlix6.abi
        -DHEADERS=${abi_headers} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DOUTPUT=${PROJECT_BINARY_DIR}/libVorlix6.abi)
    add_custom_target(vorlix_abi_baseline
        COMMAND ${CMAKE_COMMAND} ${abi_args} -DUPDATE=ON
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckAbi.cmake
        DEPENDS Vorlix6
        COMMENT "Writing abi/libVorlix6.abi from this build"
        VERBATIM)
    if(VORLIX_BUILD_TESTS)
        add_test(NAME abi_check
            COMMAND ${CMAKE_COMMAND} ${abi_args} -P ${PROJECT_SOURCE_DIR}/cmake/CheckAbi.cmake)
        set_tests_properties(abi_check PROPERTIES LABELS abi)
    endif()
elseif(NOT (ABIDW_EXECUTABLE AND ABIDIFF_EXECUTABLE))
    message(STATUS "abidw/abidiff not found (apt-get install abigail-tools): no ABI check")
endif()
