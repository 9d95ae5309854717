#!/bin/sh
# A hundred million rows: the synthetic cube written a batch at a time, then opened twice in
# fresh processes, first parsing the file (and making its cache), then from the cache. Each
# opening computes Customer by Year first, then re-lays the open table out as Region >
# Country by Year and as the ten largest products of each region. Prints the bench's own
# figures (load, each pivot, peak while opening) and the whole process's time, processor
# time and peak memory, each with the load average. The files are removed at the end.
#   bench/pivot/run_hundred_bench.sh BUILD_DIR [ROWS]
# Files go to $ORV_BENCH_DIR (default /tmp/orvalon-hundred-bench): the cube file of 100 M
# rows takes some 13 GB, its cache 5 GB.
set -eu
build=${1:?build directory}
rows=${2:-100000000}
dir=${ORV_BENCH_DIR:-/tmp/orvalon-hundred-bench}
bench="$build/bench/pivot/orv_cube_open_bench"
cube="$dir/cube-$rows.ovq"
mkdir -p "$dir"
export XDG_CACHE_HOME="$dir/cache"
trap 'rm -rf "$dir"' EXIT
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
# Runs a command; prints its output, then its whole process's time, processor time (user and
# system: what the run costs whatever else the machine is doing) and peak memory.
measure() {
    /usr/bin/time -f "%e %M %U %S" -o "$dir/time.txt" "$@" | sed 's/^/    /'
    awk '{ printf "    process: %.1f s, processor %.1f s, peak %.0f MB\n", $1, $3 + $4, $2 / 1024 }' \
        "$dir/time.txt"
}
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
echo "writing $rows rows, load average $(loadavg):"
measure "$bench" save "$rows" "$cube"
echo "    file: $(du -h "$cube" | cut -f1)"
# A file opened less than two seconds after it was written gets a cache that is checked by
# content; later openings go by the file's times alone, as users' do.
sleep 2
echo "first opening (parse and make the cache), load average $(loadavg):"
measure "$bench" open "$cube" 2 1 3
echo "    cache: $(du -sh "$XDG_CACHE_HOME" | cut -f1)"
for run in 1 2; do
    echo "reopening $run (from the cache), load average $(loadavg):"
    measure "$bench" open "$cube" 2 1 3
done
echo "load average at the end: $(loadavg)"
