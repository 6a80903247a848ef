# Sourced by the demos: their titles, and commands printed as bash reads them back.

title() { printf '\n\033[1m== %s\033[0m\n' "$1"; }

# The words as bash reads them back: each one quoted only when it must be.
shell_words() {
  local word out=()
  for word in "$@"; do
    if [[ $word =~ ^[A-Za-z0-9_./:=,+@%-]+$ ]]; then
      out+=("$word")
    else
      out+=("'${word//\'/\'\\\'\'}'")
    fi
  done
  printf '%s' "${out[*]}"
}
