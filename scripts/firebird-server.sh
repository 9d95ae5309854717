#!/usr/bin/env bash
# Starts or stops the Firebird server on 127.0.0.1:3050 that client-mode tests talk to.
#   firebird-server.sh start   set SYSDBA's password (ORV_FB_PASSWORD) and start the server
#   firebird-server.sh stop    stop it again
# Needs root (the server runs as the user "firebird") and the package firebird3.0-server.
set -euo pipefail

password="${ORV_FB_PASSWORD:-orvalon-ci}"
# The server keeps its lock files apart from the ones embedded test processes create as root.
lockdir=/tmp/firebird-orvalon-server

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

stop_server() {
    pkill -x fbguard 2>/dev/null || true
    pkill -x firebird 2>/dev/null || true
    for _ in $(seq 1 50); do
        pgrep -x firebird >/dev/null || pgrep -x fbguard >/dev/null || return 0
        sleep 0.1
    done
    pkill -9 -x fbguard 2>/dev/null || true
    pkill -9 -x firebird 2>/dev/null || true
}

case "${1:-}" in
start)
    if [ "$(id -u)" -ne 0 ]; then
        echo "firebird-server.sh: must run as root to start the server as user firebird" >&2
        exit 1
    fi
    command -v fbguard >/dev/null || [ -x /usr/sbin/fbguard ] || {
        echo "firebird-server.sh: package firebird3.0-server is not installed" >&2
        exit 1
    }
    stop_server
    echo "create or alter user SYSDBA password '${password//\'/\'\'}';" |
        isql-fb -q -user SYSDBA security.db
    install -d -o firebird -g firebird -m 0770 "$lockdir"
    runuser -u firebird -- env FIREBIRD_LOCK="$lockdir" /usr/sbin/fbguard -daemon -forever
    for _ in $(seq 1 100); do
        if port_open; then
            echo "Firebird server listening on 127.0.0.1:3050"
            exit 0
        fi
        sleep 0.2
    done
    echo "firebird-server.sh: the server did not start listening on port 3050" >&2
    exit 1
    ;;
stop)
    stop_server
    echo "Firebird server stopped"
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
