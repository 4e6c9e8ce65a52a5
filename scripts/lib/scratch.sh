# make_scratch: sets $tmp to a new folder and $pids to an empty list. At exit every process
# listed in $pids is stopped and the folder removed, however the script ends.
make_scratch() {
  tmp=$(mktemp -d)
  pids=()
  trap remove_scratch EXIT
}

remove_scratch() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
