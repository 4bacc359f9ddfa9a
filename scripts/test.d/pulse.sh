# Sourced by scripts/test: a private PulseAudio on a socket of its own with a null sink as its only
# output, so the sound tests play real audio through the multimedia stack in real time, heard by
# nobody and never touching the machine's sound server. PULSE_SERVER points every client at it.

velkaro_pulse_test_setup() {
  if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
    echo "test.d/pulse: pulseaudio or pactl missing (package pulseaudio); sound tests will skip" >&2
    return 0
  fi
  local dir pid
  dir=$(mktemp -d /tmp/velkaro-pulse.XXXXXX)
  services=("rm -rf '$dir'" "${services[@]}")
  mkdir -p "$dir/run" "$dir/state" "$dir/home"
  PULSE_RUNTIME_PATH=$dir/run PULSE_STATE_PATH=$dir/state HOME=$dir/home \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target="file:$dir/pulse.log" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=velkaro_null" >/dev/null 2>&1 &
  pid=$!
  services=("kill $pid 2>/dev/null; wait $pid 2>/dev/null" "${services[@]}")
  local tries=0
  until PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1; do
    if ((++tries > 100)) || ! kill -0 "$pid" 2>/dev/null; then
      echo "test.d/pulse: PulseAudio did not start:" >&2
      cat "$dir/pulse.log" >&2 2>/dev/null
      return 1
    fi
    sleep 0.1
  done
  export PULSE_SERVER="unix:$dir/native"
  echo "test.d/pulse: PulseAudio with a null sink on $PULSE_SERVER"
}

velkaro_pulse_test_setup
