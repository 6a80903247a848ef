# Shared by the scan's end-to-end scripts: whether a channel file files every service under the
# list entry that carries it. The skies made from a dvbv5 list number the services of its n-th
# entry 10 n + 1 and 10 n + 2, so a service's entry is its number divided by ten.

# attribution LIST CHANNELS: prints one line per fault (a service under another entry's
# frequency or polarization, a service written twice); prints nothing when all is right.
attribution() {
  awk '
    function entry_end() { if (key != "") { n++; freq[n] = f; pol[n] = p } }
    FNR == 1 && NR != FNR { entry_end(); listed = n; key = ""; f = ""; p = "" }
    /^[ \t]*\[/ {
      if (NR == FNR) entry_end(); else service_end()
      key = $0; f = ""; p = ""; id = ""; next
    }
    /^[ \t]*FREQUENCY[ \t]*=/ { f = $NF }
    /^[ \t]*POLARIZATION[ \t]*=/ { p = substr($NF, 1, 1) }
    /^[ \t]*SERVICE_ID[ \t]*=/ { id = $NF }
    function service_end() {
      if (key == "" || NR == FNR || id == "") return
      e = int(id / 10)
      if (seen[id]++) print "service " id " written twice"
      if (e < 1 || e > listed) print "service " id " is of no entry"
      else if (freq[e] != f || pol[e] != p) print "service " id " of entry " e " (" freq[e] " " pol[e] ") filed under " f " " p
    }
    END { service_end() }
  ' "$1" "$2"
}

# services FILE: "SERVICE_ID FREQUENCY POLARIZATION" per entry of a channel file, sorted.
services() {
  awk '
    function done() { if (id != "") print id, f, p; id = ""; f = ""; p = "" }
    /^[ \t]*\[/ { done() }
    /^[ \t]*SERVICE_ID[ \t]*=/ { id = $NF }
    /^[ \t]*FREQUENCY[ \t]*=/ { f = $NF }
    /^[ \t]*POLARIZATION[ \t]*=/ { p = $NF }
    END { done() }
  ' "$1" | sort
}
