# Writes the version script of libVorlix6 from its template and the list of public classes.
# -DTEMPLATE= -DCLASSES= (one class name a line) -DOUTPUT=
file(STRINGS ${CLASSES} classes)
list(REMOVE_DUPLICATES classes)
list(SORT classes)
set(patterns "")
foreach(class IN LISTS classes)
    # Unquoted patterns are globs: '?' stands for the spaces of the demangled names.
    string(APPEND patterns
        "      Vorlix::${class}::*;\n"
        "      vtable?for?Vorlix::${class};\n"
        "      typeinfo?for?Vorlix::${class};\n"
        "      typeinfo?name?for?Vorlix::${class};\n"
        "      *thunk?to?Vorlix::${class}::*;\n")
endforeach()
set(VORLIX_CLASS_PATTERNS "${patterns}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
