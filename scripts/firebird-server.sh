#!/usr/bin/env bash
# A private Firebird server for the client-mode tests: its own folder, configuration, security
# database, lock folder and loopback port. It never touches the machine's own Firebird service,
# its security database or any server process it did not start itself.
#   firebird-server.sh start DIR PORT   create DIR, give SYSDBA the password ORV_FB_PASSWORD in
#                                       DIR's own security database, serve 127.0.0.1:PORT
#   firebird-server.sh stop DIR         stop the server started in DIR and remove DIR
# Needs the packages firebird3.0-server (the server program) and firebird3.0-utils (isql-fb).
# Runs as any user; databases the tests create must be in folders that user can write.
set -euo pipefail

fb_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
server=/usr/sbin/firebird
password="${ORV_FB_PASSWORD:-orvalon-ci}"

die() {
    echo "firebird-server.sh: $*" >&2
    exit 1
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The pid in DIR/server.pid, when that process is still the server started with DIR as its
# root; nothing else is ever signalled.
our_pid() {
    local dir=$1 pid
    [ -f "$dir/server.pid" ] || return 1
    pid=$(cat "$dir/server.pid")
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$server" ] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$dir" || return 1
    echo "$pid"
}

stop_server() {
    local dir=$1 pid
    if pid=$(our_pid "$dir"); then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/server.pid"
}

make_instance() {
    local dir=$1 port=$2
    mkdir -p "$dir/lock" "$dir/tmp" "$dir/intl"
    local x
    for x in UDF firebird.msg lib plugins; do ln -sfn "$fb_root/$x" "$dir/$x"; done
    # Character sets are found only when the intl folder is a real one beside the
    # configuration.
    cp "$fb_root/intl/libfbintl.so" /etc/firebird/3.0/fbintl.conf "$dir/intl/"
    cp /etc/firebird/3.0/plugins.conf "$dir/"
    cat >"$dir/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
UdfAccess = None
SecurityDatabase = $dir/security3.fdb
EOF
    cat >"$dir/databases.conf" <<EOF
security.db = $dir/security3.fdb
{
  RemoteAccess = false
}
EOF
    rm -f "$dir/security3.fdb"
    # An empty database becomes the security database once the first user is created in it.
    printf "create database '%s' user SYSDBA;\ncreate user SYSDBA password '%s';\ncommit;\n" \
        "$dir/security3.fdb" "${password//\'/\'\'}" |
        FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" isql-fb -q -b >/dev/null ||
        die "could not create the security database in $dir"
}

case "${1:-}" in
start)
    [ $# -eq 3 ] || die "usage: $0 start DIR PORT"
    dir=$(realpath -m "$2")
    port=$3
    [[ "$port" =~ ^[0-9]+$ ]] || die "port must be a number: $port"
    [ -x "$server" ] || die "package firebird3.0-server is not installed"
    command -v isql-fb >/dev/null || die "package firebird3.0-utils is not installed"
    stop_server "$dir" # a server left behind by an interrupted run of this build
    port_open "$port" && die "port $port is in use by another program; configure the build with -DORV_FB_TEST_PORT=<free port>"
    make_instance "$dir" "$port"
    FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
        setsid "$server" </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 100); do
        if port_open "$port"; then
            echo "Private Firebird server listening on 127.0.0.1:$port (folder $dir)"
            exit 0
        fi
        our_pid "$dir" >/dev/null || break
        sleep 0.1
    done
    cat "$dir/server.log" >&2 || true
    stop_server "$dir"
    die "the server did not start listening on port $port"
    ;;
stop)
    [ $# -eq 2 ] || die "usage: $0 stop DIR"
    dir=$(realpath -m "$2")
    stop_server "$dir"
    # Only a folder this script made is removed.
    if [ -f "$dir/firebird.conf" ] && grep -qxF "SecurityDatabase = $dir/security3.fdb" "$dir/firebird.conf"; then
        rm -rf "$dir"
    fi
    echo "Private Firebird server stopped"
    ;;
*)
    echo "usage: $0 start DIR PORT | stop DIR" >&2
    exit 2
    ;;
esac
