# Sourced by the benchmark scripts: the measurement build, the work folder and the generated
# year they share.
# Needs `set -euo pipefail` and the project root as the current folder.

# bench_build TARGET...: builds TARGETs with the measuring programs on, in $BUILD_DIR
# (build-measure by default; a new folder is a Release build, an existing one keeps its type).
bench_build() {
  bench_dir=${BUILD_DIR:-build-measure}
  local type=()
  [[ -f $bench_dir/CMakeCache.txt ]] || type=(-DCMAKE_BUILD_TYPE=Release)
  cmake -S . -B "$bench_dir" -G Ninja "${type[@]}" -DQUELLARIS_BUILD_MEASUREMENTS=ON >/dev/null
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$bench_dir" "${targets[@]}" -j"$(nproc)" >/dev/null
  bench_dir=$PWD/$bench_dir
}

# bench_work NAME [FOLDER]: sets $work to FOLDER, or to a new folder /tmp/NAME.* removed at
# exit; the rollup cache is kept in it, and figures are made in Europe/Berlin unless TZ is set.
bench_work() {
  work=${2:-}
  if [[ -z $work ]]; then
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
  mkdir -p "$work"
  export XDG_CACHE_HOME=$work/cache
  export TZ=${TZ:-Europe/Berlin}
}

# bench_year_days FOLDER: a year (2025) of 1-s rows as 365 daily files, made once by log-gen.
bench_year_days() {
  local folder=$1
  [[ -s $folder/pm_log_20251231_000000.txt ]] && return
  mkdir -p "$folder"
  for day in $(seq 0 364); do
    local date
    date=$(date -d "2025-01-01 +$day days" +%Y-%m-%d)
    "$bench_dir/tools/log-gen/quellaris-log-gen" --rows 86400 --start "${date}T00:00:00" \
      "$folder/pm_log_$(date -d "$date" +%Y%m%d)_000000.txt" >/dev/null
  done
}
