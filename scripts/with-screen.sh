#!/bin/sh
# Runs a command on an X server of its own, an office screen: Xvfb at 1366x768x24 with openbox
# managing the windows and a 40-pixel taskbar kept free at the bottom (openbox's margins), so
# that the work area is 1366x728 as on such a desk. xvfb-run -a finds a free display number
# and tries the next one when another run took it first, so that tests can run in parallel.
# Usage: with-screen.sh COMMAND [ARGUMENTS...]; the command's exit code is returned.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${TARVO_WITH_SCREEN_INNER:-}" != 1 ]; then
    export TARVO_WITH_SCREEN_INNER=1
    exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" "$@"
fi
unset TARVO_WITH_SCREEN_INNER

dir=$(mktemp -d)
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
# openbox writes nothing under the real home; it tells when it manages the screen
XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$dir openbox --sm-disable --config-file "$here/openbox-rc.xml" \
    --startup "touch $dir/ready" >"$dir/openbox.log" 2>&1 &
wm=$!
tries=0
while [ ! -e "$dir/ready" ]; do
    if ! kill -0 "$wm" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "openbox did not start:" >&2
        cat "$dir/openbox.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
set +e
"$@"
code=$?
set -e
exit "$code"
