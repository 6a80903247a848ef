#!/usr/bin/env bash
# trellhost with names outside ASCII, as users outside the Latin alphabet have them: channel
# files, scan lists and captures in folders and files named in Cyrillic, CJK and Latin-1
# letters, channels named so in the file (UTF-8, as dvbv5-scan writes it), and each name shown
# as it was typed. A channel file saved with a byte-order mark keeps its first entry.
# Usage: trellhost_unicode.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
export LC_ALL=C.UTF-8  # the names are typed, and passed to Wine, as UTF-8
W() { winpath "$work/$1"; }

conf="$(dirname "$0")/channels.conf"
# The demo list's first transponder alone: a scan of one lock.
awk 'NR > 3 && /^$/ { exit } NR > 3' "$demo/scan_list.conf" >"$work/one.conf"
entry() {  # NAME: Trell One's entry under another name
  printf '[%s]\n' "$1"
  sed -n '/^\[Trell One\]$/,/^$/p' "$conf" | tail -n +2
}

for name in 'Каналы' '频道' 'Télé'; do
  mkdir "$work/$name"
  { entry "$name Un"; cat "$conf"; } >"$work/$name/$name.conf"
  cp "$work/one.conf" "$work/$name/$name-list.conf"
  table <<TABLE
$name: tune by name from a channel file in a folder so named	0	^channel: $name Un \(service 101\)$|: locked after	tune '$name Un' -c '$(W "$name/$name.conf")' -v
$name: capture into a file so named, the path shown as typed	0	^written: .*\\\\$name\\\\$name\.ts$	capture 'Trell One' -c '$(W "$name/$name.conf")' -o '$(W "$name/$name.ts")' --packets 200
$name: scan of a list so named into a channel file so named	0	^scan: 1 entry: 1 tuned, 1 locked \(1 with every table\); 2 services written to .*\\\\$name\\\\$name-out\.conf$	scan '$(W "$name/$name-list.conf")' -o '$(W "$name/$name-out.conf")'
TABLE
  for made in "$name.ts" "$name-out.conf"; do
    [ -s "$work/$name/$made" ] || { failures=$((failures + 1)); echo "FAIL $name/$made was not written"; }
  done
  absent "$work/$name/$name.ts.part"
done

# The same entry under a name of each script, in a file named in ASCII.
{ entry 'Télé Un'; entry 'Первый'; entry '东方卫视'; cat "$conf"; } >"$work/utf8name.conf"
# Notepad's "UTF-8 with BOM" puts three bytes before the first entry.
{ printf '\357\273\277'; grep -v '^#' "$conf"; } >"$work/bom.conf"
# Its "Unicode" is UTF-16, little-endian after its mark.
{ printf '\377\376'; { entry 'Первый'; cat "$conf"; } | iconv -f UTF-8 -t UTF-16LE; } >"$work/utf16.conf"
table <<TABLE
a Latin-1 channel name as typed matches the file's UTF-8	0	^channel: Télé Un \(service 101\)$|: locked after	tune 'Télé Un' -c '$(W utf8name.conf)' -v
a Cyrillic channel name	0	^channel: Первый \(service 101\)$	tune 'Первый' -c '$(W utf8name.conf)' -v
a CJK channel name	0	^channel: 东方卫视 \(service 101\)$	tune '东方卫视' -c '$(W utf8name.conf)' -v
a Cyrillic name bar case, as an ASCII one matches	0	^channel: Первый \(service 101\)$	tune 'ПЕРВЫЙ' -c '$(W utf8name.conf)' -v
a name not in the file is shown as typed, and the file's names as written	2	^trellhost: .*: no channel 'Télé Deux' \(there are: Télé Un, Первый, 东方卫视, 	tune 'Télé Deux' -c '$(W utf8name.conf)'
a byte-order mark does not cost the first entry	0	^channel: Trell One \(service 101\)$|!line 1	tune 'Trell One' -c '$(W bom.conf)' -v
a channel file saved as UTF-16	0	^channel: Первый \(service 101\)$|: locked after	tune 'Первый' -c '$(W utf16.conf)' -v
TABLE

# On a console the names must show as typed too, whatever its code page: under a
# pseudo-terminal Wine gives the program a console (whose cursor codes are taken out here).
on_console() {  # ARGS...: the program's standard output as the console showed it
  (cd "$demo" && script -qec "$(printf '%q ' "$run" "$prefix" "./$tool" "$@")" /dev/null) |
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r'
}
if command -v script >/dev/null; then
  for name in 'Télé Un' 'Первый' '东方卫视'; do
    shown="$(on_console tune "$name" -c "$(W utf8name.conf)" -v -t 0)"
    if grep -qx "channel: $name (service 101)" <<<"$shown"; then
      echo "ok   on a console: $name"
    else
      failures=$((failures + 1))
      printf 'FAIL on a console: %s is not shown as typed\n%s\n' "$name" "$(sed 's/^/  | /' <<<"$shown")"
    fi
  done
else
  echo "skip the console cases: no script(1) to give the program a pseudo-terminal"
fi

finish
