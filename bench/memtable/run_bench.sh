#!/bin/sh
# Side-by-side figures: the CSV stream format against DuckDB's CSV reader and writer on the
# same synthetic cube files, both with the same number of threads.
#   bench/memtable/run_bench.sh BUILD_DIR [THREADS] [ROWS...]
# Files go to $ORV_BENCH_DIR (default /dev/shm/orvalon-bench: memory, so that disk
# write-back does not decide the save figures). DuckDB comes from npm:
#   (cd bench/memtable/duckdb && npm install)
set -eu
build=${1:?build directory}
threads=${2:-2}
shift $(( $# >= 2 ? 2 : 1 ))
rows=${*:-1000000 10000000}
here=$(cd "$(dirname "$0")" && pwd)
dir=${ORV_BENCH_DIR:-/dev/shm/orvalon-bench}
mkdir -p "$dir"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $rows; do
    cube="$dir/cube-$n.ovq"
    "$build/bench/memtable/memtable_bench" save "$n" "$cube" "$threads"
    "$build/bench/memtable/memtable_bench" load "$cube" "$threads"
    if [ -d "$here/duckdb/node_modules" ]; then
        node "$here/duckdb/compare.mjs" "$cube" "$dir/duckdb-$n.csv" "$threads"
    fi
    rm -f "$dir/duckdb-$n.csv"
done
rm -rf "$dir"
