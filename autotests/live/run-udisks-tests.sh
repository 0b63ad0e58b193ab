#!/usr/bin/env bash
# Storage actions on a real bed: a udev daemon, a private system bus, polkitd and the UDisks2
# daemon, loop devices with an ext4 file system and with a partition table; runs
# tst_udisksbed against them (as root, then as nobody), then the eject bed (a USB stick faked
# by umockdev, the daemon running inside the fake /sys).
#
#   autotests/live/run-udisks-tests.sh BUILD_DIR
#
# Root only; skips (exit 0) with a message when not root or a tool is missing. Everything
# it starts is stopped by its PID, every loop device it made detached, also on failure.
# ./dev test runs it after ctest. The suite's own tests never use the system bus, but loop
# devices and a udev daemon are machine-wide: do not run it beside another script that makes
# loop devices or starts (and so stops) a udev daemon or a UDisks2 daemon.
set -uo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
bed_exe=$build/autotests/tst_udisksbed
eject_exe=$build/autotests/tst_udisksejectbed

skip() {
    echo "udisks bed: skipped: $*"
    exit 0
}
[ "$(id -u)" -eq 0 ] || skip "needs root (it runs daemons and makes loop devices)"
udevd=/lib/systemd/systemd-udevd
udisksd=/usr/libexec/udisks2/udisksd
polkitd=/usr/lib/polkit-1/polkitd
for tool in "$udevd" "$udisksd" udevadm dbus-daemon gdbus losetup partx sfdisk mkfs.ext4 debugfs \
            setpriv; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (apt-get install udev udisks2 dbus-daemon fdisk e2fsprogs util-linux)"
done
[ -x "$bed_exe" ] || skip "$bed_exe is not built"
[ -e /dev/loop-control ] || skip "no loop devices on this machine"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-udisks.XXXXXX")
chmod 755 "$work" # polkitd and the unprivileged run must reach the socket
pids=()
loops=()
made=()
passed=0
failed=0

for path in /run/udev /dev/disk /run/udisks2 /var/lib/udisks2 /media/root; do
    [ -e "$path" ] || made+=("$path")
done

stop() { # pid: ask, then insist; a stopped process needs SIGCONT to see SIGTERM
    local pid=$1
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    kill -CONT "$pid" 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cleanup() {
    set +e
    # The eject bed's daemon dies with its test; should that have failed, stop it here.
    if [ -s "$work/eject-udisksd.pid" ]; then
        eject_daemon=$(cat "$work/eject-udisksd.pid")
        kill -KILL "$eject_daemon" 2>/dev/null
        pids+=("$eject_daemon")
    fi
    for loop in "${loops[@]}"; do
        for target in $(findmnt -rn -o TARGET -S "$loop" 2>/dev/null; \
                        findmnt -rn -o TARGET -S "${loop}p1" 2>/dev/null); do
            umount "$target" 2>/dev/null
        done
    done
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        if [ "${pids[i]}" = "$udevd_pid" ]; then
            udevadm control --exit 2>/dev/null
        fi
        stop "${pids[i]}"
    done
    for loop in "${loops[@]}"; do
        partx -d "$loop" 2>/dev/null
        losetup -d "$loop" 2>/dev/null
    done
    for path in "${made[@]}"; do
        rm -rf "$path"
    done
    # A udev database this run's daemon wrote into a /run/udev it did not make would outlive
    # it, and the umockdev tests of the suite read the real one.
    if [ "$udevd_pid" != none ] && [ -e "$work/udevd.started" ] && [ -d /run/udev/data ]; then
        find /run/udev/data -maxdepth 1 -type f -newer "$work/udevd.started" -delete 2>/dev/null
    fi
    rm -rf "$work"
    local left=""
    for pid in "${pids[@]}"; do
        # PID 1 may reap late here: a zombie is gone already.
        state=$(ps -o stat= -p "$pid" 2>/dev/null)
        [ -n "$state" ] && [ "${state#Z}" = "$state" ] && left="$left $pid"
    done
    [ -z "$left" ] || echo "udisks bed: still running:$left"
}
udevd_pid=none
trap cleanup EXIT

wait_for() { # seconds, command...: poll until the command succeeds
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.02
    done
}

report() { # name, status
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS   $1"
    else
        failed=$((failed + 1))
        echo "FAIL   $1"
    fi
}

# --- images, before any daemon looks at them
truncate -s 32M "$work/fs.img"
mkfs.ext4 -q -L vorlixfs "$work/fs.img"
truncate -s 32M "$work/gone.img"
mkfs.ext4 -q -L vorlixgone "$work/gone.img"
# A file system whose root inode was cleared: the check finds it damaged, the repair mends it.
truncate -s 32M "$work/damaged.img"
mkfs.ext4 -q -L vorlixdamaged "$work/damaged.img"
debugfs -w -R "clri <2>" "$work/damaged.img" >/dev/null 2>&1
truncate -s 40M "$work/table.img"
echo 'label: gpt
start=2048, size=60000, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4' | sfdisk -q "$work/table.img"

# --- bed 2: the udev daemon (one that runs already is reused, not stopped)
if ! udevadm control --ping >/dev/null 2>&1; then
    touch "$work/udevd.started"
    sleep 0.01 # the marker is older than anything the daemon writes
    "$udevd" >"$work/udevd.log" 2>&1 &
    udevd_pid=$!
    pids+=("$udevd_pid")
    wait_for 10 udevadm control --ping || { echo "udisks bed: udevd does not start"; exit 1; }
fi
udevadm trigger --action=add --subsystem-match=block
udevadm settle --timeout=30

fs_loop=$(losetup -f --show "$work/fs.img") && loops+=("$fs_loop")
table_loop=$(losetup -f --show "$work/table.img") && loops+=("$table_loop")
gone_loop=$(losetup -f --show "$work/gone.img") && loops+=("$gone_loop")
damaged_loop=$(losetup -f --show "$work/damaged.img") && loops+=("$damaged_loop")
if [ ${#loops[@]} -ne 4 ]; then echo "udisks bed: no free loop devices"; exit 1; fi
partx -a "$table_loop"
udevadm settle --timeout=30
part=${table_loop}p1
[ -b "$part" ] || { echo "udisks bed: partx made no $part"; exit 1; }
mkfs.ext4 -q -L vorlixpart "$part"
udevadm trigger --action=change "$part"
udevadm settle --timeout=30

# --- bed 3: private system bus, polkitd, udisksd
sed -e '/<user>/d' -e '/<fork\/>/d' -e '/<pidfile>/d' -e '/<syslog\/>/d' \
    -e '/<standard_system_servicedirs\/>/d' -e '/<servicehelper>/d' -e '/selinux_root_relative/d' \
    -e "s|<listen>.*</listen>|<listen>unix:path=$work/system_bus_socket</listen>|" \
    -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
    /usr/share/dbus-1/system.conf >"$work/system.conf"
dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus_socket
wait_for 10 test -S "$work/system_bus_socket" || { echo "udisks bed: no bus"; exit 1; }
with_polkit=0
if [ -x "$polkitd" ]; then
    "$polkitd" --no-debug >"$work/polkitd.log" 2>&1 &
    pids+=($!)
    with_polkit=1
    wait_for 10 gdbus call --system --dest org.freedesktop.PolicyKit1 \
        --object-path /org/freedesktop/PolicyKit1/Authority \
        --method org.freedesktop.DBus.Peer.Ping || with_polkit=0
fi
"$udisksd" >"$work/udisksd.log" 2>&1 &
udisksd_pid=$!
pids+=("$udisksd_pid")
daemon_knows() { # node: the daemon exports a file system for it
    gdbus call --system --dest org.freedesktop.UDisks2 --object-path /org/freedesktop/UDisks2 \
        --method org.freedesktop.DBus.ObjectManager.GetManagedObjects 2>/dev/null \
        | grep -q "'/org/freedesktop/UDisks2/block_devices/$(basename "$1")': {[^}]*org.freedesktop.UDisks2.Filesystem"
}
for node in "$fs_loop" "$part" "$gone_loop" "$damaged_loop"; do
    if ! wait_for 20 daemon_knows "$node"; then
        echo "udisks bed: udisksd does not see $node"
        cat "$work/udisksd.log"
        exit 1
    fi
done

# VORLIX_BED_GONE is detached by the test itself, while its device object is held.
export VORLIX_BED_FS=$fs_loop VORLIX_BED_PART=$part VORLIX_BED_TABLE=$table_loop \
       VORLIX_BED_GONE=$gone_loop VORLIX_BED_DAMAGED=$damaged_loop VORLIX_BED_UDISKSD=$udisksd_pid \
       QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset VORLIX_FAKEHW # even an empty one would keep the live backend out
run() { # name, command...: bounded, so a hang fails instead of stalling CI
    # shellcheck disable=SC2086 # VORLIX_BED_WRAP: e.g. "gdb -batch -ex run -ex bt --args"
    timeout --foreground -k 5 90 ${VORLIX_BED_WRAP:-} "${@:2}"
    report "$1" $?
}
if [ $with_polkit -eq 1 ]; then
    run "tst_udisksbed as nobody" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$bed_exe" notAuthorized checkAndRepairNotAuthorized
else
    echo "udisks bed: polkitd not available: the unprivileged case is left out"
fi
# The tool, as a user types it: by /dev node, waiting for the answer.
vorlixctl=$build/tools/vorlixctl/vorlixctl
if [ -x "$vorlixctl" ]; then
    tool() { # the last command's output in last.out, every command's in tool.out
        timeout --foreground -k 5 60 "$@" >"$work/last.out" 2>&1
        local status=$?
        cat "$work/last.out" >>"$work/tool.out"
        return $status
    }
    tool "$vorlixctl" mount "$fs_loop" && findmnt -rn -S "$fs_loop" >/dev/null \
        && tool "$vorlixctl" unmount "$fs_loop" && ! findmnt -rn -S "$fs_loop" >/dev/null
    report "vorlixctl mount and unmount $fs_loop" $?
    if [ $with_polkit -eq 1 ]; then
        tool setpriv --reuid=nobody --regid=nogroup --clear-groups "$vorlixctl" mount "$fs_loop"
        [ $? -eq 4 ] && grep -q "org.freedesktop.UDisks2.Error.NotAuthorized" "$work/tool.out"
        report "vorlixctl mount $fs_loop as nobody: refused" $?
        # Told not to ask: refused at once, and by the daemon's policy, not by a timeout.
        start=$SECONDS
        tool setpriv --reuid=nobody --regid=nogroup --clear-groups "$vorlixctl" mount \
            --no-user-interaction "$fs_loop"
        [ $? -eq 4 ] && [ $((SECONDS - start)) -lt 5 ] && ! findmnt -rn -S "$fs_loop" >/dev/null
        report "vorlixctl mount --no-user-interaction $fs_loop as nobody: refused at once" $?
        tool setpriv --reuid=nobody --regid=nogroup --clear-groups "$vorlixctl" fsck \
            --no-user-interaction "$fs_loop"
        [ $? -eq 4 ] && grep -q "org.freedesktop.UDisks2.Error.NotAuthorized" "$work/last.out"
        report "vorlixctl fsck $fs_loop as nobody: NotAuthorized" $?
    fi
    tool "$vorlixctl" fsck "$fs_loop" && grep -q ": true" "$work/last.out"
    report "vorlixctl fsck $fs_loop: consistent" $?
    tool "$vorlixctl" mount "$fs_loop" && { tool "$vorlixctl" repair "$fs_loop"; [ $? -eq 4 ]; } \
        && grep -q "org.freedesktop.UDisks2.Error.NotSupported" "$work/last.out"
    status=$?
    tool "$vorlixctl" unmount "$fs_loop"
    report "vorlixctl repair $fs_loop while mounted: NotSupported" $status
    [ $failed -eq 0 ] || cat "$work/tool.out"
fi
# Last on this bed, for it stops and kills the daemon.
run "tst_udisksbed as root" "$bed_exe"

# --- bed 4: a daemon of its own inside a umockdev testbed, on the same bus
stop "$udisksd_pid" # killed by the test already, unless that failed: the name must be free
if [ ! -x "$eject_exe" ]; then
    echo "udisks bed: $eject_exe is not built (needs libumockdev-dev): eject left out"
elif ! command -v umockdev-wrapper >/dev/null 2>&1 || ! command -v unshare >/dev/null 2>&1; then
    echo "udisks bed: umockdev-wrapper or unshare is missing: eject left out"
else
    mkdir "$work/tmp"
    # A private /run holds the testbed's udev database; the real one must not leak in.
    # shellcheck disable=SC2016 # $0 is expanded by the inner shell
    run "tst_udisksejectbed" env TMPDIR="$work/tmp" VORLIX_BED_EJECT_DAEMON="$udisksd" \
        VORLIX_BED_EJECT_PIDFILE="$work/eject-udisksd.pid" VORLIX_BED_EJECT_LOG="$work/udisksd-eject.log" \
        unshare -m --propagation private sh -c \
        'mount -t tmpfs tmpfs /run && mkdir -p /run/udev/data && exec umockdev-wrapper "$0"' \
        "$eject_exe"
fi

if [ $failed -ne 0 ]; then
    for log in "$work"/*.log; do
        echo "== $(basename "$log") (last lines)"
        tail -n 20 "$log"
    done
fi
echo "udisks bed: $passed passed, $failed failed"
[ $failed -eq 0 ]
