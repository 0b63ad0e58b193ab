# Compares the ABI of the built libVorlix6 with the stored baseline (abi/libVorlix6.abi), or,
# with -DUPDATE=ON, writes the baseline anew. Only the public headers' types count; added
# functions and variables pass. Removed symbols, and public types whose layout or virtual table
# changed, fail.
# -DABIDW= -DABIDIFF= -DLIBRARY= -DBASELINE= -DHEADERS=a.h,b.h -DSOURCE_DIR= -DOUTPUT=
# [-DUPDATE=ON]
# Types declared elsewhere (Qt's, the private classes') are left out of the description: the
# baseline stays small, and what they are made of is not this library's ABI.
file(WRITE ${OUTPUT}.suppr "[suppress_type]\n  source_location_not_in = ${HEADERS}\n  drop = yes\n")
execute_process(COMMAND ${ABIDW} --no-corpus-path --drop-private-types --drop-undefined-syms
                        --no-show-locs --type-id-style hash --suppressions ${OUTPUT}.suppr
                        --out-file ${OUTPUT} ${LIBRARY}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc)
    message(FATAL_ERROR "abidw failed on ${LIBRARY} (${rc}): ${err}")
endif()
# The checkout's own path is nobody's business.
file(READ ${OUTPUT} abi)
string(REPLACE "${SOURCE_DIR}/" "" abi "${abi}")
file(WRITE ${OUTPUT} "${abi}")

if(UPDATE)
    file(COPY_FILE ${OUTPUT} ${BASELINE})
    message("wrote ${BASELINE}: commit it with the change that makes it necessary")
    return()
endif()
if(NOT EXISTS ${BASELINE})
    message(FATAL_ERROR "no ABI baseline ${BASELINE}; write it with "
                        "cmake --build <build> --target vorlix_abi_baseline")
endif()

execute_process(COMMAND ${ABIDIFF} --no-added-syms ${BASELINE} ${OUTPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
# abidiff's status is a bit field: 1 error, 2 usage error, 4 a change, 8 an incompatible one.
if(rc EQUAL 0)
    message("the public ABI is that of ${BASELINE}, with additions at most")
    return()
endif()
if(rc EQUAL 1 OR rc EQUAL 2 OR rc EQUAL 3)
    message(FATAL_ERROR "abidiff failed (${rc}): ${err}")
endif()
message("${report}")
# Status 8 is a removed symbol. Status 4 alone also covers how a type is described: a Qt type
# that a new translation unit defines in full is dropped from the description, which shows as
# a changed parameter of an unchanged symbol (a real change of parameters changes the mangled
# name, hence the symbol). What breaks applications of a d-pointer library is a layout or a
# virtual table that moved.
math(EXPR incompatible "${rc} & 8")
if(NOT incompatible)
    string(REGEX MATCH "size changed|data member|offset changed|vtable|virtual member function|ABI incompatible"
           layout "${report}")
    if(NOT layout)
        message("no incompatible change: the differences above are in how unchanged symbols "
                "are described (refresh the baseline with the vorlix_abi_baseline target when "
                "convenient)")
        return()
    endif()
endif()
message(FATAL_ERROR
    "INCOMPATIBLE ABI CHANGE in libVorlix6 against ${BASELINE} (abidiff status ${rc}): the "
    "report above lists removed or changed symbols and public types. Applications built "
    "against the old library would break. Undo the change (keep the old symbol, add a new "
    "one, move data behind the d-pointer), or, when the break is intended together with a "
    "new SOVERSION, write the baseline anew with\n"
    "  cmake --build <build> --target vorlix_abi_baseline\n"
    "and commit abi/libVorlix6.abi.")
