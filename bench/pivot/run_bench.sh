#!/bin/sh
# Side-by-side figures of the pivot engine: orv_pivot_bench (the engine beside plain loops
# over dictionary codes, re-layout times, state memory), then DuckDB computing the same
# numbers on the same rows with text and with ENUM columns, cube size by cube size.
#   bench/pivot/run_bench.sh BUILD_DIR [RUNS] [ROWS...]
# The rows pass through a CSV file in $ORV_BENCH_DIR (default /tmp/orvalon-pivot-bench), one
# cube at a time. DuckDB comes from npm: (cd bench/pivot/duckdb && npm install)
set -eu
build=${1:?build directory}
runs=${2:-7}
shift $(( $# >= 2 ? 2 : 1 ))
rows=${*:-1000000 10000000}
here=$(cd "$(dirname "$0")" && pwd)
dir=${ORV_BENCH_DIR:-/tmp/orvalon-pivot-bench}
mkdir -p "$dir"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $rows; do
    "$build/bench/pivot/orv_pivot_bench" --rows "$n" --runs "$runs" --csv "$dir" |
        tee "$dir/ours-$n.txt"
    if [ -d "$here/duckdb/node_modules" ]; then
        echo
        node "$here/duckdb/compare.mjs" "$dir/cube-$n.csv" "$runs" "$(nproc)" |
            tee "$dir/duckdb-$n.txt"
        # The check figures of both sides must agree (to rounding of the summation order).
        cat "$dir/ours-$n.txt" "$dir/duckdb-$n.txt" | awk '
            $1 == "check" {
                for (i = 4; i <= NF; ++i) {
                    split($i, kv, "=")
                    if (kv[1] == "groups")
                        continue
                    key = $3 " " kv[1]
                    if (key in seen) {
                        a = seen[key] + 0; b = kv[2] + 0
                        d = a > b ? a - b : b - a
                        m = (a < 0 ? -a : a); if (m < 1) m = 1
                        if (d > 1e-9 * m) { print "MISMATCH " key ": " a " vs " b; bad = 1 }
                        ++compared
                    } else {
                        seen[key] = kv[2]
                    }
                }
            }
            END { if (!bad) print "checks agree (" compared " figures)"; exit bad }'
    fi
    rm -f "$dir/cube-$n.csv"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
