#!/bin/sh
# Reopening a saved cube and computing its first pivots, beside DuckDB opening its own
# database file of the same rows and running the same queries, each in a fresh process.
#   bench/pivot/run_open_bench.sh BUILD_DIR [THREADS] [ROWS...]
# Files go to $ORV_BENCH_DIR (default /tmp/orvalon-open-bench). DuckDB comes from npm:
#   (cd bench/pivot/duckdb && npm install)
set -eu
build=${1:?build directory}
threads=${2:-2}
shift $(( $# >= 2 ? 2 : 1 ))
rows=${*:-10000000}
here=$(cd "$(dirname "$0")" && pwd)
dir=${ORV_BENCH_DIR:-/tmp/orvalon-open-bench}
mkdir -p "$dir"
# The cube cache of these runs stays in the scratch folder.
export XDG_CACHE_HOME="$dir/cache"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $rows; do
    cube="$dir/cube-$n.ovq"
    "$build/bench/pivot/orv_cube_open_bench" save "$n" "$cube"
    # A first reading puts the file in the page cache, as DuckDB's file will be after its
    # creation: both sides then open from memory.
    cat "$cube" > /dev/null
    # A file opened less than two seconds after it was written gets a copy that is checked
    # by content; later openings go by the file's times alone, as users' do.
    sleep 2
    # The first opening parses the file and leaves its binary copy in the cache folder; the
    # second reads that copy, as every later opening.
    rm -rf "$XDG_CACHE_HOME/Orvalon/cubes"
    echo "first opening:"
    "$build/bench/pivot/orv_cube_open_bench" open "$cube"
    echo "reopening:"
    "$build/bench/pivot/orv_cube_open_bench" open "$cube"
    if [ -d "$here/duckdb/node_modules" ]; then
        rm -f "$dir/cube-$n.duckdb"
        node "$here/duckdb/open.mjs" create "$cube" "$dir/cube-$n.duckdb"
        node "$here/duckdb/open.mjs" open "$dir/cube-$n.duckdb" "$threads"
    fi
    rm -f "$cube" "$dir/cube-$n.duckdb"
done
rm -rf "$dir"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
