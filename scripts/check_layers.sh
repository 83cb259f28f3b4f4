#!/usr/bin/env bash
# Include-direction check: every library includes only its own headers and those of the layers
# below it (docs/architecture.md). A source file's quoted includes of the form "<folder>/<file>"
# must name a folder its unit may use; anything else fails with the file, the line and the rule.
# Tests and test helpers are outside the layers and not checked.
#   scripts/check_layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# unit (a folder of the tree) -> the include folders it may name, lowest layers first.
allowed() {
  case $1 in
    platform)              echo "platform" ;;
    wire)                  echo "wire" ;;
    veltcli/support)       echo "platform wire support" ;;
    veltcli/transport)     echo "platform wire support transport" ;;
    veltcli/codec)         echo "platform wire support codec" ;;
    veltcli/rgcomp)        echo "platform rgcomp" ;;
    veltcli/cert)          echo "platform cert" ;;
    veltcli/core)          echo "platform wire support transport codec rgcomp core" ;;
    veltcli/calls)         echo "platform wire support transport codec core calls" ;;
    veltcli/infocenter)    echo "platform wire support transport codec core calls infocenter" ;;
    veltcli/api)           echo "platform wire support transport codec rgcomp cert core calls infocenter api" ;;
    emulator)              echo "platform wire" ;;   # plus the flat encrypt.h and lyrsso.h
    outside/plugin-example|outside/svcgate) echo "wire" ;;
    examples)              echo "" ;;   # the flat public headers of an installed SDK only
    outside/*|mvencode|lyrsso|warden|jni/*|tools*) echo "platform armorrt" ;;
    *)                     echo "" ;;
  esac
}

# Sets `unit` to the unit a path belongs to ("" for top-level files); pure bash, called per line.
unit_of() {
  local rest=${1#*/}
  case $1 in
    veltcli/*/*|outside/*/*|jni/*/*) unit="${1%%/*}/${rest%%/*}" ;;
    */*)                             unit="${1%%/*}" ;;
    *)                               unit="" ;;
  esac
}

is_test() {
  case $1 in
    *_test.cpp|*/tests/*|*/test_*|*test_support*|testsupport/*|tests/*|bench/*|fuzz/*) return 0 ;;
  esac
  return 1
}

failures=0
declare -A rules_of
sources() { git ls-files -co --exclude-standard -- "$@" | grep -v '^build' || true; }

# One grep over the tree: "file:line:folder" for every quoted include naming a folder.
while IFS=: read -r file line folder; do
  [ -n "$folder" ] || continue
  is_test "$file" && continue
  unit_of "$file"
  [ -n "$unit" ] || continue
  [ -n "${rules_of[$unit]+set}" ] || rules_of[$unit]=" $(allowed "$unit") "
  rules=${rules_of[$unit]}
  case "$rules" in
    *" $folder "*) ;;
    *) echo "$file:$line: includes \"$folder/...\", which $unit may not use (allowed: ${rules# })" >&2
       failures=$((failures + 1)) ;;
  esac
done < <(sources '*.c' '*.cpp' '*.h' | xargs -r -d '\n' grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' |
         sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"/]+)\/.*/\1:\2:\3/')

# The client library reaches the operating system only through platform/ (its one port point).
while IFS=: read -r file line text; do
  is_test "$file" && continue
  echo "$file:$line: $text: the client library calls the operating system through platform/ only" >&2
  failures=$((failures + 1))
done < <(sources 'veltcli/*.cpp' 'veltcli/*.h' |
         xargs -r -d '\n' grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd\.h|fcntl\.h|dlfcn\.h|pthread\.h|sys/[^>]+)>' || true)

if [ "$failures" -ne 0 ]; then
  echo "check_layers: $failures include(s) point upward or across; see docs/architecture.md" >&2
  exit 1
fi
echo "check_layers: every include points downward"
