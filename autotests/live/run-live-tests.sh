#!/usr/bin/env bash
# The live backend on this machine's real sysfs, with a real udev daemon and a loop device:
# its block devices, sizes, mounts and processors agree with lsblk, findmnt and nproc, a loop
# device set up, formatted, mounted, unmounted and detached gives exactly the notifications it
# should (to the library and to `vorlixctl monitor --json`), and vorlixctl's list, details and
# tree show the live machine.
#   autotests/live/run-live-tests.sh BUILD_DIR
# Needs root. Starts udevd only if none runs, and stops what it started by its PID.
set -uo pipefail

build=${1:?usage: run-live-tests.sh BUILD_DIR}
livecheck=$build/autotests/livecheck
vorlixctl=$build/tools/vorlixctl/vorlixctl
if [ "$(id -u)" -ne 0 ]; then
    echo "live tests: SKIPPED (they need root: loop devices, a udev daemon, mounting)"
    exit 0
fi
if [ ! -x "$livecheck" ]; then
    echo "live tests: SKIPPED ($livecheck not built: the live backend is off)"
    exit 0
fi

passed=0
failed=0
pass() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

work=$(mktemp -d)
udevd_pid=
monitor_pid=
tool_pid=
loop=
mounted=
dbus_pid=
udisksd_pid=
created_run_udev=
created_dev_disk=
made=()
[ -e /run/udev ] || created_run_udev=1
[ -e /dev/disk ] || created_dev_disk=1
for path in /run/udisks2 /var/lib/udisks2 /media/root; do
    [ -e "$path" ] || made+=("$path")
done

cleanup() {
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null && wait "$monitor_pid" 2>/dev/null
    [ -n "$tool_pid" ] && kill "$tool_pid" 2>/dev/null && wait "$tool_pid" 2>/dev/null
    [ -n "$mounted" ] && umount "$work/mnt" 2>/dev/null
    if [ -n "$loop" ]; then
        for target in $(findmnt -rn -o TARGET -S "$loop" 2>/dev/null); do
            umount "$target" 2>/dev/null
        done
        losetup -d "$loop" 2>/dev/null
    fi
    # A stopped daemon needs SIGCONT to see SIGTERM.
    for pid in $udisksd_pid $dbus_pid; do
        kill -TERM "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for path in "${made[@]}"; do
        rm -rf "$path"
    done
    if [ -n "$udevd_pid" ]; then
        udevadm control --exit 2>/dev/null
        wait "$udevd_pid" 2>/dev/null
    fi
    [ -n "$created_run_udev" ] && rm -rf /run/udev
    [ -n "$created_dev_disk" ] && rm -rf /dev/disk
    rm -rf "$work"
}
trap cleanup EXIT

unset VORLIX_FAKEHW

# --- a udev daemon, reused if one runs (it is machine-wide) ---
if ! udevadm control --ping 2>/dev/null; then
    /lib/systemd/systemd-udevd >"$work/udevd.log" 2>&1 &
    udevd_pid=$!
    for _ in $(seq 500); do
        udevadm control --ping 2>/dev/null && break
        sleep 0.01
    done
    udevadm control --ping 2>/dev/null || { fail "udevd did not start"; exit 1; }
    udevadm trigger --action=add --subsystem-match=block
    udevadm settle --timeout=30
fi

# --- the machine as it is ---
if "$livecheck" compare >"$work/compare.log" 2>&1; then
    pass "block devices, sizes, mounts and processors agree with lsblk, findmnt and nproc"
else
    fail "the live view differs from lsblk/findmnt/nproc:"
    grep FAIL "$work/compare.log"
fi

# --- a loop device's life, as an application hears it ---
truncate -s 64M "$work/disk.img"
mkdir "$work/mnt"
has_tool=
[ -x "$vorlixctl" ] && has_tool=1
if [ -n "$has_tool" ]; then
    "$vorlixctl" monitor --json >"$work/tool.jsonl" 2>"$work/tool.err" &
    tool_pid=$!
fi
"$livecheck" monitor >"$work/monitor.log" 2>&1 &
monitor_pid=$!
for _ in $(seq 500); do
    grep -q '^ready' "$work/monitor.log" && break
    sleep 0.01
done
# vorlixctl prints nothing before the first event: it listens once it waits in poll().
if [ -n "$has_tool" ]; then
    for _ in $(seq 500); do
        grep -q poll "/proc/$tool_pid/wchan" 2>/dev/null && break
        sleep 0.01
    done
fi
loop=$(losetup -f --show "$work/disk.img")
name=${loop#/dev/}
udevadm settle --timeout=30
mkfs.ext4 -q -F -L vorlixlive "$loop"
udevadm settle --timeout=30
mount "$loop" "$work/mnt" && mounted=1
sleep 0.3
if [ -n "$has_tool" ]; then
    # The tool on the live machine, while the loop device is mounted.
    sizes=$("$vorlixctl" list --type Block -o name,size --bytes --raw -n | sort)
    lsblk_sizes=$(lsblk -b -n -r -o KNAME,SIZE | grep -Ev '^(zram|ram)' | sort)
    if [ "$sizes" = "$lsblk_sizes" ]; then
        pass "vorlixctl list -o name,size --bytes: the sizes lsblk -b shows"
    else
        fail "vorlixctl list sizes '$sizes', lsblk '$lsblk_sizes'"
    fi
    values=$("$vorlixctl" details "$work/mnt" -p name,fsType,label,mountPoint --value | tr '\n' ' ')
    if [ "$values" = "$name ext4 vorlixlive $work/mnt " ]; then
        pass "vorlixctl details MOUNTPOINT: the loop device's file system"
    else
        fail "vorlixctl details $work/mnt -p ... gave '$values'"
    fi
    if "$vorlixctl" tree --ascii | grep -q -- "- /org/vorlix/udev/$name .*StorageAccess"; then
        pass "vorlixctl tree shows $name"
    else
        fail "vorlixctl tree has no $name:"
        "$vorlixctl" tree --ascii
    fi
fi
umount "$work/mnt" && mounted=
sleep 0.3
losetup -d "$loop" && loop=
udevadm settle --timeout=30
sleep 0.3
kill "$monitor_pid"
wait "$monitor_pid" 2>/dev/null
monitor_pid=
if [ -n "$has_tool" ]; then
    kill "$tool_pid"
    wait "$tool_pid"
    tool_status=$?
    tool_pid=
fi

udi=/org/vorlix/udev/$name
# Lines about this device only; property changes (udev's probe after mkfs) may come in any
# number, so consecutive ones count as one.
seen=$(grep -E " $udi( |\$)" "$work/monitor.log" | sed -E "s| $udi( .*)?\$||" | uniq | tr '\n' ' ')
expected="added changed accessible 1 accessible 0 removed "
if [ "$seen" = "$expected" ]; then
    pass "$name: added, changed, mounted, unmounted, removed"
else
    fail "$name: notifications were '$seen', expected '$expected'"
    cat "$work/monitor.log"
fi

if [ -n "$has_tool" ]; then
    seen=$("$livecheck" json-lines "$udi" "$work/tool.jsonl" | uniq | tr '\n' ' ')
    expected="added changed accessible 1 accessible 0 removed "
    if [ "$tool_status" -eq 0 ] && [ "$seen" = "$expected" ] && [ ! -s "$work/tool.err" ]; then
        pass "vorlixctl monitor --json: $name added, changed, mounted, unmounted, removed"
    else
        fail "vorlixctl monitor --json (exit $tool_status): '$seen', expected '$expected'"
        cat "$work/tool.jsonl" "$work/tool.err"
    fi
fi

# --- vorlixctl mount and unmount through UDisks2 on a private system bus ---
udisksd=/usr/libexec/udisks2/udisksd
if [ -n "$has_tool" ] && [ -x "$udisksd" ] && command -v dbus-daemon >/dev/null; then
    sed -e '/<user>/d' -e '/<fork\/>/d' -e '/<pidfile>/d' -e '/<syslog\/>/d' \
        -e '/<standard_system_servicedirs\/>/d' -e '/<servicehelper>/d' \
        -e '/selinux_root_relative/d' \
        -e "s|<listen>.*</listen>|<listen>unix:path=$work/system_bus_socket</listen>|" \
        -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
        /usr/share/dbus-1/system.conf >"$work/system.conf"
    dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile >"$work/dbus.log" 2>&1 &
    dbus_pid=$!
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus_socket
    for _ in $(seq 500); do
        [ -S "$work/system_bus_socket" ] && break
        sleep 0.01
    done
    "$udisksd" >"$work/udisksd.log" 2>&1 &
    udisksd_pid=$!
    for _ in $(seq 1000); do
        gdbus call --system --dest org.freedesktop.UDisks2 --object-path /org/freedesktop/UDisks2 \
            --method org.freedesktop.DBus.ObjectManager.GetManagedObjects >/dev/null 2>&1 && break
        sleep 0.01
    done
    loop=$(losetup -f --show "$work/disk.img")
    name=${loop#/dev/}
    udevadm settle --timeout=30
    # The daemon knows the loop device once its object is exported.
    for _ in $(seq 500); do
        gdbus introspect --system --dest org.freedesktop.UDisks2 \
            --object-path "/org/freedesktop/UDisks2/block_devices/$name" 2>/dev/null \
            | grep -q Filesystem && break
        sleep 0.01
    done
    if "$vorlixctl" --debug mount "$loop" >"$work/mount.log" 2>&1 \
        && grep -q "^vorlix.udisks: call org.freedesktop.UDisks2.Filesystem.Mount on .* for $loop" \
            "$work/mount.log" \
        && grep -qxF "vorlix.udisks: answer for $loop - success" "$work/mount.log" \
        && grep -q "accessibilityChanged(true" "$work/mount.log" \
        && grep -q "setupDone(NoError, (none), " "$work/mount.log" \
        && grep -q "^mount /org/vorlix/udev/$name: true" "$work/mount.log" \
        && findmnt -rn -S "$loop" >/dev/null \
        && grep -qxF "mounted at $(findmnt -rn -o TARGET -S "$loop")" "$work/mount.log" \
        && "$vorlixctl" --debug mounts --raw -n >"$work/mounts.txt" 2>"$work/debug.log" \
        && grep -qxF "$(findmnt -rn -o TARGET,SOURCE,FSTYPE,OPTIONS -S "$loop") /org/vorlix/udev/$name" \
            "$work/mounts.txt" \
        && grep -q "^vorlix.udev: device events from" "$work/debug.log" \
        && "$vorlixctl" unmount "$loop" >>"$work/mount.log" 2>&1 \
        && grep -q "accessibilityChanged(false" "$work/mount.log" \
        && ! findmnt -rn -S "$loop" >/dev/null; then
        pass "vorlixctl mount $loop, unmount $loop: answered, and accessibility follows; mounts as findmnt"
    else
        fail "vorlixctl mount/unmount $loop:"
        cat "$work/mount.log" "$work/mounts.txt" 2>/dev/null
    fi
    # A device that goes while the daemon has not answered ends the wait at once.
    kill -STOP "$udisksd_pid"
    "$vorlixctl" mount "$loop" >"$work/vanish.log" 2>&1 &
    mount_pid=$!
    for _ in $(seq 500); do
        grep -q setupRequested "$work/vanish.log" && break
        sleep 0.01
    done
    losetup -d "$loop" && loop=
    udevadm settle --timeout=30
    for _ in $(seq 500); do
        kill -0 "$mount_pid" 2>/dev/null || break
        sleep 0.01
    done
    if kill -0 "$mount_pid" 2>/dev/null; then
        kill "$mount_pid"
        wait "$mount_pid"
        fail "vorlixctl mount still waits 5 s after its device went away"
    else
        wait "$mount_pid"
        status=$?
        if [ "$status" -eq 4 ] && grep -Eq "removed before the action ended|went away before the backend answered" \
            "$work/vanish.log"; then
            pass "vorlixctl mount: its device detached mid-request, exit 4 at once"
        else
            fail "vorlixctl mount of a vanishing device: exit $status"
            cat "$work/vanish.log"
        fi
    fi
    kill -CONT "$udisksd_pid"
fi

echo "live tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
