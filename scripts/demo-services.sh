# Sourced by scripts/demo.sh and scripts/screenshots.sh: starts the demo's services on free loopback ports and writes
# the client's settings for them. Expects $build (the build folder) and $run (a private scratch folder); sets
# $janus_pid, $media_url, $standin_pid, $port and $base. The caller stops the two processes by their ids.

# Waits up to 10 s for a line of a program's output file and prints what the sed expression makes of it.
first_line() {
  local value=""
  for _ in $(seq 1 100); do
    value=$(sed -n "$2" "$1")
    [ -n "$value" ] && break
    sleep 0.1
  done
  printf '%s' "$value"
}

# A private room media server (never the system service) and the stand-in issuing its access tokens.
start_demo_services() {
  # The secret the stand-in signs the media server's access tokens with, readable by this user only.
  (umask 077; head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$run/media-secret")
  "$build/tools/janusrun/velmora-janus" --token-secret-file "$run/media-secret" >"$run/janus.out" 2>"$run/janus.log" &
  janus_pid=$!
  media_url=$(first_line "$run/janus.out" 's/^url \(.*\)$/\1/p')
  [ -n "$media_url" ] || { echo "the media server did not start:"; cat "$run/janus.log"; return 1; }

  "$build/tools/standin/velmora-standin" --port 0 --media-server "$media_url" \
    --media-secret-file "$run/media-secret" >"$run/standin.out" 2>"$run/standin.log" &
  standin_pid=$!
  port=$(first_line "$run/standin.out" 's/^port \([0-9]*\)$/\1/p')
  [ -n "$port" ] || { echo "the stand-in did not start:"; cat "$run/standin.log"; return 1; }
  base="http://127.0.0.1:$port"
}

# Writes the client's settings file (every host pointing at the stand-in) to the path given.
write_client_settings() {
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<INI
[settings]
apiEnvironment=custom
customApiBaseUrl=$base
productionApiHost=$base
sandboxApiHost=$base
webSite=$base
roomHost=127.0.0.1:$port
storeLookupUrl=$base/store/lookup
INI
  # The meeting-number login signs with the key agreed with the server: the stand-in's demo key and application id.
  local webinar webinar_appid webinar_key
  webinar=$(curl -sf "$base/__admin/webinar" || true)
  webinar_appid=$(printf '%s' "$webinar" | sed -n 's/.*"appid":"\([0-9]*\)".*/\1/p')
  webinar_key=$(printf '%s' "$webinar" | sed -n 's/.*"signing_key":"\([0-9a-f]*\)".*/\1/p')
  if [ -n "$webinar_key" ]; then
    printf 'webinarAppId=%s\nwebinarSigningKey=%s\n' "$webinar_appid" "$webinar_key" >>"$1"
  fi
}
