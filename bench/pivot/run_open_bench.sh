#!/bin/sh
# Reopening a saved cube and computing its first pivots, beside DuckDB opening its own
# database file of the same rows and running the same queries, each in a fresh process:
# the three pivots together, then each alone (time and peak memory of the whole process,
# and their ratio to DuckDB's). The first opening (parsing the file and making its cache) is
# set beside DuckDB reading the same CSV file into its database.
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
bench="$build/bench/pivot/orv_cube_open_bench"
mkdir -p "$dir"
# The cube cache of these runs stays in the scratch folder.
export XDG_CACHE_HOME="$dir/cache"
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
# Runs a command and prints "seconds peak-MB" of its whole process on the last line.
measure() {
    /usr/bin/time -f "%e %M" -o "$dir/time.txt" "$@" > "$dir/out.txt"
    sed 's/^/    /' "$dir/out.txt" >&2
    awk '{ printf "%.2f %.0f\n", $1, $2 / 1024 }' "$dir/time.txt"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
have_duckdb=false
[ -d "$here/duckdb/node_modules" ] && have_duckdb=true
echo "machine: $(nproc) cores, load average $(loadavg)"
for n in $rows; do
    cube="$dir/cube-$n.ovq"
    db="$dir/cube-$n.duckdb"
    "$bench" save "$n" "$cube"
    # A first reading puts the file in the page cache, as DuckDB's file will be after its
    # creation: both sides then open from memory.
    cat "$cube" > /dev/null
    # A file opened less than two seconds after it was written gets a copy that is checked
    # by content; later openings go by the file's times alone, as users' do.
    sleep 2
    rm -rf "$XDG_CACHE_HOME/Orvalon/cubes"
    echo "rows $n, first opening (parse and make the cache), load average $(loadavg):"
    set -- $(measure "$bench" open "$cube")
    first_s=$1 first_mb=$2
    if $have_duckdb; then
        rm -f "$db"
        set -- $(measure node "$here/duckdb/open.mjs" create "$cube" "$db")
        echo "  orvalon $first_s s $first_mb MB, duckdb reading the CSV $1 s $2 MB:" \
            "time $(ratio "$first_s" "$1")x, memory $(ratio "$first_mb" "$2")x"
    else
        echo "  orvalon $first_s s $first_mb MB"
    fi
    for task in all 1 2 3; do
        arg=$task
        [ "$task" = all ] && arg=0
        echo "rows $n, reopening, pivot $task, load average $(loadavg):"
        set -- $(measure "$bench" open "$cube" "$arg")
        orv_s=$1 orv_mb=$2
        if $have_duckdb; then
            if [ "$task" = all ]; then
                set -- $(measure node "$here/duckdb/open.mjs" open "$db" "$threads")
            else
                set -- $(measure node "$here/duckdb/open.mjs" open "$db" "$threads" "$task")
            fi
            echo "  orvalon $orv_s s $orv_mb MB, duckdb $1 s $2 MB:" \
                "time $(ratio "$orv_s" "$1")x, memory $(ratio "$orv_mb" "$2")x"
        else
            echo "  orvalon $orv_s s $orv_mb MB"
        fi
    done
    rm -f "$cube" "$db"
done
rm -rf "$dir"
echo "load average at the end: $(loadavg)"
