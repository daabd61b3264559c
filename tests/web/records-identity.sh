#!/bin/sh
# The records of the WebAssembly build equal the native build's byte for byte: every scenario
# of the table is run by both talvane-cli builds, and the experiment files, their conditions
# files and `measure --json` of the records are compared.
#   records-identity.sh NATIVE_CLI WEB_CLI_JS SCENARIOS
set -eu
native=$1
web=$2
scenarios=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
while IFS='|' read -r name options; do
    case $name in '#'* | '') continue ;; esac
    name=$(echo "$name" | tr -d ' ')
    eval "set -- $options"
    "$native" run --out "$work/native-$name.qel" "$@" >/dev/null
    node "$web" run --out "$work/web-$name.qel" "$@" >/dev/null
    for suffix in qel conditions.json; do
        if ! cmp -s "$work/native-$name.$suffix" "$work/web-$name.$suffix"; then
            echo "$name: the $suffix files differ" >&2
            cmp "$work/native-$name.$suffix" "$work/web-$name.$suffix" >&2 || true
            failed=1
        fi
    done
    "$native" measure --json "$work/native-$name.qel" >"$work/native-$name.json"
    node "$web" measure --json "$work/native-$name.qel" >"$work/web-$name.json"
    if ! cmp -s "$work/native-$name.json" "$work/web-$name.json"; then
        echo "$name: measure --json differs" >&2
        diff "$work/native-$name.json" "$work/web-$name.json" | head -20 >&2 || true
        failed=1
    fi
    echo "$name: same records"
done <"$scenarios"
exit $failed
