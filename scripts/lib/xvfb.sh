# start_xvfb DIR [SIZE]: starts a private Xvfb server (SIZE like 1024x768x24, the default),
# exports DISPLAY and sets xvfb_pid. Xvfb picks a free display number itself and writes it to the
# given descriptor once it is ready. DIR receives the server's log; stopping the server is the
# caller's job.
start_xvfb() {
  local dir=$1 size=${2:-1024x768x24}
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  [[ -s $dir/display ]] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$dir/display")"
}
