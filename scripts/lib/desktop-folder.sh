# ensure_desktop_folder: the monitor records only to the literal ~/Desktop and writes nothing
# where that folder is missing, so a demo creates it first and says where the log goes.
ensure_desktop_folder() {
  local desktop="$HOME/Desktop"
  if [[ ! -d $desktop ]]; then
    mkdir -p "$desktop"
    echo "Created $desktop: the monitor records only into that folder."
  fi
  echo "RECORD writes the log to $desktop/pm_log_YYYYMMDD_HHMMSS.txt"
}
