#!/bin/sh
# Writes a synthetic machine with COUNT online x86 CPUs (default 1024) below OUT:
# proc/cpuinfo, sys/devices/system/cpu/{online,cpuN/...} with cpufreq, sys/bus/cpu.
#   make-cpu-tree.sh OUT [COUNT]
set -eu
out=$1
count=${2:-1024}
cpu=$out/sys/devices/system/cpu
mkdir -p "$cpu" "$out/proc" "$out/sys/bus/cpu/devices"
last=$((count - 1))
for f in online possible present; do echo "0-$last" > "$cpu/$f"; done
: > "$out/proc/cpuinfo"
n=0
while [ "$n" -lt "$count" ]; do
    d=$cpu/cpu$n
    mkdir -p "$d/cpufreq"
    echo "DRIVER=processor" > "$d/uevent"
    [ "$n" -gt 0 ] && echo 1 > "$d/online"
    echo 3500000 > "$d/cpufreq/cpuinfo_max_freq"
    echo 1000000 > "$d/cpufreq/cpuinfo_min_freq"
    ln -s ../../../../bus/cpu "$d/subsystem"
    ln -s "../../../devices/system/cpu/cpu$n" "$out/sys/bus/cpu/devices/cpu$n"
    printf 'processor\t: %d\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Platinum 8380 CPU @ 2.30GHz\ncpu MHz\t\t: 2300.000\nflags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 avx avx2\n\n' "$n" >> "$out/proc/cpuinfo"
    n=$((n + 1))
done
