#!/usr/bin/env bash
# Runs one command between a redis-server on a fresh Unix socket and a velt-emulator serving a
# request queue on it; the arguments @ADDRESS@ and @QUEUE@ (also inside -Dname=@ADDRESS@) become
# the socket path and the queue name. Both servers are stopped however the command ends.
#   run_with_emulator.sh <velt-emulator> [--auth <user table> <library>... --] <command...>
# --auth serves the authentication services to the user table and puts copies of the libraries
# into a folder of their own, @LIBDIR@, beside the "PublicKey.dat" the emulator writes for them
# and a "VerifySSO.ini" that the emulator signs tickets with too; the command runs with that folder
# first on LD_LIBRARY_PATH, so libwarden.so and liblyrsso.so are the copies that read those files.
set -euo pipefail
emulator=$1
shift
users=""
libraries=()
if [ "${1:-}" = "--auth" ]; then
  users=$2
  shift 2
  while [ "$1" != "--" ]; do libraries+=("$1"); shift; done
  shift
fi
work=$(mktemp -d /tmp/vjava.XXXXXX)   # short: the socket path must stay under 33 characters
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if ! command -v redis-server > /dev/null; then
  echo "redis-server is not installed"
  if [ -n "${CI:-}" ] && [ "${CI}" != "false" ]; then exit 1; fi
  exit 77   # skipped outside CI
fi

socket=$work/r.sock
queue=JAVA.REQ
redis-server --port 0 --unixsocket "$socket" --save '' --appendonly no --dir "$work" > "$work/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || { echo "redis-server did not start:"; cat "$work/redis.log"; exit 1; }
libdir=$work/lib
auth=()
if [ -n "$users" ]; then
  mkdir "$libdir"
  cp "${libraries[@]}" "$libdir/"
  printf '[LYRSSO]\nValidTime=600\nSpecialString=java-bridge-tests\n' > "$libdir/VerifySSO.ini"
  auth=(--users "$users" --write-public-key "$libdir/PublicKey.dat" --sso-ini "$libdir/VerifySSO.ini")
  export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
fi
"$emulator" --address "$socket" --protocol 2 --request-queue "$queue" --workers 4 "${auth[@]}" \
  > "$work/emulator.log" 2>&1 &
pids+=($!)
if [ -n "$users" ]; then
  # libwarden.so reads the key when it is loaded: the file must be there before the JVM starts.
  for _ in $(seq 200); do [ -s "$libdir/PublicKey.dat" ] && break; sleep 0.05; done
  [ -s "$libdir/PublicKey.dat" ] || { echo "velt-emulator wrote no public key:"; cat "$work/emulator.log"; exit 1; }
fi

args=()
for a in "$@"; do
  a=${a//@ADDRESS@/$socket}
  a=${a//@LIBDIR@/$libdir}
  args+=("${a//@QUEUE@/$queue}")
done
status=0
"${args[@]}" || status=$?
if [ "$status" -ne 0 ]; then
  echo "-- emulator log"
  tail -n 20 "$work/emulator.log"
fi
exit "$status"
