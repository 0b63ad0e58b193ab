# Runs the qml runtime on FILE with the module from IMPORT_PATH and the machine MACHINE, and
# checks that it printed exactly the machine's volumes.
set(ENV{VORLIX_FAKEHW} ${MACHINE})
set(ENV{QML_IMPORT_PATH} ${IMPORT_PATH})
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QT_QUICK_BACKEND} software)
set(ENV{DBUS_SYSTEM_BUS_ADDRESS} unix:path=/nonexistent/vorlix-tests/system_bus_socket)
execute_process(COMMAND ${QML} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "qml exited with ${status}:\n${out}${err}")
endif()
string(REGEX MATCHALL "volume /org/vorlix/fakehw/[a-z0-9_]+" listed "${err}${out}")
set(expected
    "volume /org/vorlix/fakehw/nvme0n1" "volume /org/vorlix/fakehw/nvme0n1p1"
    "volume /org/vorlix/fakehw/nvme0n1p2" "volume /org/vorlix/fakehw/nvme0n1p3"
    "volume /org/vorlix/fakehw/nvme0n1p4" "volume /org/vorlix/fakehw/usb_stick_volume"
    "volume /org/vorlix/fakehw/dvd_disc")
# The order is the backend's; which volumes are listed is what matters here.
list(SORT listed)
list(SORT expected)
if(NOT listed STREQUAL expected)
    message(FATAL_ERROR "qml listed\n  ${listed}\ninstead of\n  ${expected}\n${err}")
endif()
