#!/usr/bin/env bash
# A live screenshot reads the data folder and leaves every file as it was:
# same names, sizes, bytes, modes, modification and change times.
set -euo pipefail
kelvra=$1
generator=$2
out=$3

data="$XDG_DATA_HOME/kelvra"
mkdir -p "$data"
chmod 0700 "$data"
"$generator" "$data/screentime.db" --days 3 --sessions-per-day 40 --end "$(date +%Y-%m-%d)" >/dev/null
chmod 0600 "$data/screentime.db"
printf '{"app":"firefox-esr"}' >"$data/current_session.json"

snapshot() {
  (cd "$data" && find . -printf '%p %s %m %T@ %C@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
before=$(snapshot)
"$kelvra" --screenshot overview "$out"
after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "The live screenshot changed the data folder:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
[ -s "$out" ] || { echo "No screenshot was written" >&2; exit 1; }
