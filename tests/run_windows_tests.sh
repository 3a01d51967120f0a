#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows build's tests under wine: its own unit tests (the pair storage, both key decoders)
# and the whole program in a wine console, driven from the native build. The wine prefix lives in
# build-windows/ and is made on first use; its server is kept running for the length of the tests
# (a start of wine then costs a fraction of a second instead of seconds) and ended afterwards.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

WINEPREFIX="$PWD/build-windows/wineprefix"
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the wine prefix $WINEPREFIX"
  # No prompts to install wine's .NET or browser: nothing here needs them.
  WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 wine wineboot --init
  wineserver -w
fi
wineserver -p 2>/dev/null || true  # already running for this prefix: as good
trap 'wineserver -k' EXIT
# The first program after the server starts brings up wine's own services, which keep whatever
# output they inherit open for as long as the server runs: started here, they hold /dev/null
# rather than the pipes that ctest and the tests wait on.
timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1

ctest --preset windows -j "$jobs" </dev/null
ctest --preset wine-sessions </dev/null
