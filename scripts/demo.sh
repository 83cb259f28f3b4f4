#!/usr/bin/env bash
# The demo: installs what is missing, builds the SDK, then shows its libraries at work: a front end
# calling the platform emulator in the same process, the encoder and the ticket library, then a
# user signing on and off through the authentication client against velt-emulator over Redis.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build

bin=$root/build/tools
"$bin/velt-demo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() { printf '$ velt-encode'; printf ' %q' "$@"; echo; "$bin/velt-encode" "$@"; }

echo
echo "== Password encoder (libmvencode)"
run encode --type 4 hello
run encode --type 5 --key K3y Passw0rd2026
run decode --type 5 --key K3y "$("$bin/velt-encode" encode --type 5 --key K3y Passw0rd2026)"
protected=$("$bin/velt-encode" encode --type 6 --key 'pass phrase' 'my secret')
run encode --type 6 --key 'pass phrase' 'my secret'
run decode --type 6 --key 'pass phrase' "$protected"
run reencode --from 6 --from-key 'pass phrase' --to 6 --to-key 'new phrase' "$protected"

echo
echo "== Sign-on tickets (liblyrsso)"
printf '[LYRSSO]\nValidTime=120\nSpecialString=demo-secret\n' > demo.ini
echo "demo.ini:"; sed 's/^/  /' demo.ini
run sign --ini demo.ini WEBAPP alice
ticket=$("$bin/velt-encode" sign --ini demo.ini WEBAPP alice)
run verify --ini demo.ini WEBAPP alice "$ticket"
set +e
run verify --ini demo.ini WEBAPP bob "$ticket"
echo "(exit $? — the ticket belongs to alice: -332)"
set -e

echo
echo "== Sign-on through the authentication client (libwarden) and velt-emulator over Redis"
# As a user deploys it: the SDK installed into a prefix, the service on a private Redis server, and
# the two files libwarden.so reads from its own folder written into <prefix>/lib.
sdk=$work/sdk
run_dir=$work/run
mkdir -p "$run_dir"
chmod 700 "$run_dir"
cmake --install "$root/build" --prefix "$sdk" > "$run_dir/install.log"
started=""
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  printf 'user default off\nuser emu on >emu-secret ~rimq:* +@read +@write +@scripting +@connection\nuser client on >client-secret ~rimq:* +@read +@write +@scripting +@connection\n' \
    > "$run_dir/users.acl"
  if redis-server --port "$port" --bind 127.0.0.1 --save "" --appendonly no --daemonize yes \
       --dir "$run_dir" --pidfile "$run_dir/redis.pid" --logfile redis.log --aclfile "$run_dir/users.acl"; then
    for _ in $(seq 50); do
      if redis-cli -p "$port" --user client --pass client-secret --no-auth-warning ping > /dev/null 2>&1; then
        started=yes
        break
      fi
      sleep 0.1
    done
  fi
  [ -n "$started" ] && break
  [ -f "$run_dir/redis.pid" ] && kill "$(cat "$run_dir/redis.pid")" 2> /dev/null || true
done
[ -n "$started" ] || { echo "could not start redis-server" >&2; exit 1; }
stop_services() {
  [ -f "$run_dir/emulator.pid" ] && kill "$(cat "$run_dir/emulator.pid")" 2> /dev/null || true
  [ -f "$run_dir/redis.pid" ] && kill "$(cat "$run_dir/redis.pid")" 2> /dev/null || true
  rm -rf "$work"
}
trap stop_services EXIT

# The service signs tickets with the configuration the client checks them with.
printf '[LYRSSO]\nValidTime=300\nSpecialString=demo-sso-secret\n' > "$sdk/lib/VerifySSO.ini"
printf '%s\n' emu-secret > "$run_dir/emulator.password"
"$sdk/bin/velt-emulator" --address 127.0.0.1 --port "$port" --request-queue req_ulmo_sql01 --workers 2 \
  --user emu --password-file "$run_dir/emulator.password" --clock-offset 90 \
  --write-public-key "$sdk/lib/PublicKey.dat" 2> "$run_dir/emulator.log" &
echo $! > "$run_dir/emulator.pid"
for _ in $(seq 100); do
  log=$(cat "$run_dir/emulator.log")
  case $log in *serving*) [ -s "$sdk/lib/PublicKey.dat" ] && break ;; esac
  kill -0 "$(cat "$run_dir/emulator.pid")" 2> /dev/null || { cat "$run_dir/emulator.log" >&2; exit 1; }
  sleep 0.1
done
cat > "$sdk/lib/warden.ini" <<INI
[QMgr1]
RIMQ_IP=127.0.0.1
RIMQ_PORT=$port
RIMQ_USERNAME=client
RIMQ_PWD=client-secret
INI
chmod 600 "$sdk/lib/warden.ini"
echo "velt-emulator serves req_ulmo_sql01 on a private Redis at 127.0.0.1:$port (service clock +90 s)"
echo "$sdk/lib/warden.ini:"; grep -v PWD "$sdk/lib/warden.ini" | sed 's/^/  /'; echo "  RIMQ_PWD=..."
echo "$sdk/lib/PublicKey.dat: [publickey] and the service's public key, written by velt-emulator"
"$sdk/bin/velt-warden-demo" demo demo123 D

echo
echo "demo finished"
