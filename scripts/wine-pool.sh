#!/usr/bin/env bash
# Runs one test on a member of the build's pool of Wine prefixes (made by wine-prefix.sh up).
# Usage: wine-pool.sh PREFIX COUNT COMMAND [ARGS...]
#
# The members are PREFIX-1 ... PREFIX-COUNT, copies of PREFIX, each with a wineserver of its
# own. Processes of one wineserver share its named objects (the plug-in's device mutex,
# I2C.dll's bus mutex) and the simulated card's machine-wide state, so tests on one server see
# each other; on members of their own they run at once. The test takes the first member no
# other test holds, waiting for one when every member is busy, and each word @PREFIX@ of its
# command becomes that member's path. The member's lock is held by this script alone, never by
# the command's processes, so a wineserver or a child left behind cannot keep it.
set -u
base="$1" count="$2"
shift 2

take() {  # MEMBER [-n]
  exec 8>"$1.lock" && flock ${2:-} 8
}
member=""
for k in $(seq 1 "$count"); do
  if take "$base-$k" -n; then member="$base-$k"; break; fi
done
if [ -z "$member" ]; then
  member="$base-$(( $$ % count + 1 ))"
  take "$member"
fi
"${@//@PREFIX@/$member}" 8>&-
