#!/usr/bin/env bash
# The live backend's events as applications get them, on a real udev daemon, each row as
# root and as an unprivileged user (nobody, through setpriv):
# - a daemon that starts after the application, and stops again, is followed (only when no
#   daemon runs at the start: the script never stops one it did not start);
# - a loop device attached while the application runs is listed with its file system, its
#   label and a property of the test's own udev rule, which also holds the database back
#   half a second as slow rules do; a relabelled and a newly formatted device show up;
# - the application's uevent sockets made small and its thread kept busy while
#   `udevadm trigger` floods: a device attached and another detached meanwhile are right
#   afterwards, each told of exactly once.
#   autotests/live/run-event-tests.sh BUILD_DIR
# Needs root. Run it under `flock /tmp/vorlix-live.lock`, as ./dev test does.
set -uo pipefail

build=$(cd "${1:?usage: run-event-tests.sh BUILD_DIR}" && pwd)
eventcheck=$build/autotests/eventcheck
if [ "$(id -u)" -ne 0 ]; then
    echo "event tests: SKIPPED (they need root: loop devices, a udev daemon)"
    exit 0
fi
if [ ! -x "$eventcheck" ]; then
    echo "event tests: SKIPPED ($eventcheck not built: the live backend is off)"
    exit 0
fi

passed=0
failed=0
pass() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

work=$(mktemp -d)
chmod 755 "$work" # the unprivileged checker opens its command FIFO here
udevd_pid=
checker_pid=
loops=()
rule=/run/udev/rules.d/99-vorlix-events-test.rules
created_run_udev=
created_dev_disk=
[ -e /run/udev ] || created_run_udev=1
[ -e /dev/disk ] || created_dev_disk=1

start_udevd() {
    /lib/systemd/systemd-udevd >>"$work/udevd.log" 2>&1 &
    udevd_pid=$!
    for _ in $(seq 500); do
        udevadm control --ping 2>/dev/null && break
        sleep 0.01
    done
    udevadm control --ping 2>/dev/null || return 1
    udevadm trigger --action=add --subsystem-match=block
    udevadm settle --timeout=30
}

stop_udevd() {
    [ -n "$udevd_pid" ] || return 0
    udevadm control --exit 2>/dev/null
    wait "$udevd_pid" 2>/dev/null
    udevd_pid=
}

stop_checker() {
    [ -n "$checker_pid" ] || return 0
    echo quit >"$fifo"
    for _ in $(seq 300); do
        kill -0 "$checker_pid" 2>/dev/null || break
        sleep 0.01
    done
    kill "$checker_pid" 2>/dev/null
    wait "$checker_pid" 2>/dev/null
    checker_pid=
}

detach() { # loop device
    losetup -d "$1" 2>/dev/null
    local kept=()
    for l in "${loops[@]}"; do
        [ "$l" = "$1" ] || kept+=("$l")
    done
    loops=("${kept[@]}")
}

attach() { # image; sets $loop and $name
    loop=$(losetup -f --show "$1")
    loops+=("$loop")
    name=${loop#/dev/}
}

add_rule() {
    mkdir -p /run/udev/rules.d
    echo 'ACTION!="remove", SUBSYSTEM=="block", KERNEL=="loop*", PROGRAM="/bin/sleep 0.5", ENV{VORLIX_EVENTS_TEST}="yes"' >"$rule"
    udevadm control --reload 2>/dev/null
}

remove_rule() {
    [ -e "$rule" ] || return 0
    rm -f "$rule"
    rmdir /run/udev/rules.d 2>/dev/null
    udevadm control --reload 2>/dev/null
}

cleanup() {
    [ -n "$checker_pid" ] && kill "$checker_pid" 2>/dev/null && wait "$checker_pid" 2>/dev/null
    for l in "${loops[@]}"; do
        losetup -d "$l" 2>/dev/null
    done
    remove_rule
    stop_udevd
    [ -n "$created_run_udev" ] && rm -rf /run/udev
    [ -n "$created_dev_disk" ] && rm -rf /dev/disk
    rm -rf "$work"
}
trap cleanup EXIT

unset VORLIX_FAKEHW

as() { # user command...
    local user=$1
    shift
    if [ "$user" = root ]; then
        "$@"
    else
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    fi
}

start_checker() { # user tag
    fifo=$work/commands-$2
    out=$work/out-$2
    mkfifo -m 666 "$fifo"
    as "$1" "$eventcheck" "$fifo" >"$out" 2>"$work/err-$2" &
    checker_pid=$!
    for _ in $(seq 1000); do
        grep -q '^ready' "$out" && return 0
        kill -0 "$checker_pid" 2>/dev/null || break
        sleep 0.01
    done
    fail "$2: the checker did not start"
    cat "$out" "$work/err-$2"
    return 1
}

ask() { # command name: the checker's answer
    local before
    before=$(grep -c "^$1 $2 " "$out")
    echo "$1 $2" >"$fifo"
    for _ in $(seq 500); do
        [ "$(grep -c "^$1 $2 " "$out")" -gt "$before" ] && break
        sleep 0.01
    done
    grep "^$1 $2 " "$out" | tail -1
}

eventually() { # what command name expected: passes once the answer holds expected
    local line=
    for _ in $(seq 60); do
        line=$(ask "$2" "$3")
        case "$line" in
        *"$4"*)
            pass "$1"
            return 0
            ;;
        esac
        sleep 0.1
    done
    fail "$1: '$line', expected '$4'"
    return 1
}

told_once() { # what kind udi
    local count
    count=$(grep -c "^$2 $3\$" "$out")
    if [ "$count" -eq 1 ]; then
        pass "$1"
    else
        fail "$1: '$2 $3' told $count times"
        cat "$out"
    fi
}

truncate -s 32M "$work/fs.img" "$work/other.img"
mkfs.ext4 -q -F -L vlxevents "$work/fs.img"
mkfs.ext4 -q -F -L vlxother "$work/other.img"
users=(root nobody)

# --- a daemon that starts and stops while the application runs ---
if udevadm control --ping 2>/dev/null; then
    echo "skip a daemon that starts and stops later: one runs already, and it is not ours to stop"
else
    for user in "${users[@]}"; do
        start_checker "$user" "follow-$user" || continue
        add_rule
        start_udevd || { fail "udevd did not start"; exit 1; }
        attach "$work/fs.img"
        udevadm settle --timeout=30
        eventually "$user: after the daemon started, $name carries its udev properties" \
            show "$name" "valid=1 fs=ext4 label=vlxevents prop=yes"
        remove_rule
        stop_udevd
        first_loop=$loop
        first=$name
        attach "$work/other.img"
        eventually "$user: after the daemon stopped, the kernel's events: $name attached" \
            list "$name" "list $name 1"
        detach "$first_loop"
        eventually "$user: after the daemon stopped, the kernel's events: $first detached" \
            list "$first" "list $first 0"
        detach "$loop"
        eventually "$user: ... and $name detached" list "$name" "list $name 0"
        stop_checker
        for n in "$first" "$name"; do
            told_once "$user: $n added once" added "/org/vorlix/udev/$n"
            told_once "$user: $n removed once" removed "/org/vorlix/udev/$n"
        done
    done
fi

if ! udevadm control --ping 2>/dev/null; then
    start_udevd || { fail "udevd did not start"; exit 1; }
fi

# --- devices attached, relabelled and formatted while the application runs ---
add_rule
for user in "${users[@]}"; do
    start_checker "$user" "attach-$user" || continue
    attach "$work/fs.img"
    fs_loop=$loop
    fs_name=$name
    udevadm settle --timeout=30
    eventually "$user: attached $fs_name is listed with its file system, label and rule property" \
        show "$fs_name" "valid=1 fs=ext4 label=vlxevents prop=yes"
    e2label "$fs_loop" vlxrenamed
    udevadm settle --timeout=30
    eventually "$user: relabelled $fs_name shows its new label" \
        show "$fs_name" "valid=1 fs=ext4 label=vlxrenamed prop=yes"
    e2label "$fs_loop" vlxevents
    truncate -s 32M "$work/blank-$user.img"
    attach "$work/blank-$user.img"
    blank_loop=$loop
    blank_name=$name
    udevadm settle --timeout=30
    mkfs.ext4 -q -F -L vlxmade "$blank_loop"
    udevadm settle --timeout=30
    eventually "$user: a file system made on attached $blank_name shows up" \
        show "$blank_name" "valid=1 fs=ext4 label=vlxmade prop=yes"
    detach "$fs_loop"
    detach "$blank_loop"
    udevadm settle --timeout=30
    eventually "$user: detached $fs_name is gone" list "$fs_name" "list $fs_name 0"
    eventually "$user: detached $blank_name is gone" list "$blank_name" "list $blank_name 0"
    stop_checker
    for n in "$fs_name" "$blank_name"; do
        told_once "$user: $n added once" added "/org/vorlix/udev/$n"
        told_once "$user: $n removed once" removed "/org/vorlix/udev/$n"
    done
done
remove_rule

# --- an overflowed socket while the thread is busy ---
for user in "${users[@]}"; do
    attach "$work/other.img"
    gone_loop=$loop
    gone_name=$name
    udevadm settle --timeout=30
    start_checker "$user" "overflow-$user" || continue
    eventually "$user: $gone_name listed before the flood" list "$gone_name" "list $gone_name 1"
    echo shrink >"$fifo"
    for _ in $(seq 500); do
        grep -q '^shrunk' "$out" && break
        sleep 0.01
    done
    shrunk=$(grep '^shrunk' "$out")
    echo "busy 3000" >"$fifo"
    for _ in $(seq 500); do
        grep -q '^busy' "$out" && break
        sleep 0.01
    done
    for _ in 1 2 3; do
        udevadm trigger --action=change --subsystem-match=block
    done
    attach "$work/fs.img"
    new_name=$name
    detach "$gone_loop"
    for _ in 1 2 3; do
        udevadm trigger --action=change --subsystem-match=block
    done
    udevadm settle --timeout=30
    for _ in $(seq 1000); do
        grep -q '^idle' "$out" && break
        sleep 0.01
    done
    case "$shrunk" in
    "shrunk 0" | "") fail "$user: no uevent socket to shrink ('$shrunk')" ;;
    esac
    eventually "$user: after the overflow, $new_name is listed" \
        show "$new_name" "valid=1 fs=ext4 label=vlxevents"
    eventually "$user: after the overflow, $gone_name is gone" list "$gone_name" "list $gone_name 0"
    sleep 0.5
    stop_checker
    if grep -q '^overflow' "$out"; then
        pass "$user: the socket overflowed, and the library said so"
    else
        fail "$user: no overflow happened (the row tests nothing)"
    fi
    told_once "$user: $new_name added once" added "/org/vorlix/udev/$new_name"
    told_once "$user: $gone_name removed once" removed "/org/vorlix/udev/$gone_name"
    if grep -q "^removed /org/vorlix/udev/$new_name\$\|^added /org/vorlix/udev/$gone_name\$" "$out"; then
        fail "$user: a ghost notification"
        cat "$out"
    fi
    detach "$loop"
    udevadm settle --timeout=30
done

echo "event tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
