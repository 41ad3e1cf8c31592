# shellcheck shell=bash
# Sourced by the end-to-end scripts: skip and fail (exit 77 = skipped), a work folder of their own,
# and an X server of their own made by the x-two-monitors tool in KORLAMI_SHARED_TOOLS. The server,
# the folder and every process listed in `started` go when the script ends.
monitors=${KORLAMI_SHARED_TOOLS:-}/x-two-monitors
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$monitors" ] || skip "no x-two-monitors tool at $monitors"
# needs PROGRAM...: skipped unless each is installed.
needs() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}

work=$(mktemp -d)
display=""
started=()
cleanup() {
  # The last started first: the program before the compositor it draws on.
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill "${started[i]}" 2>/dev/null || true; done
  [ -n "$display" ] && bash "$monitors" stop "$display" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_x SIZE...: the server on a free display number, with monitors of these sizes ("1280x800")
# from left to right, as DISPLAY; then user folders of the script's own in the work folder.
start_x() {
  local number out
  number=$((100 + RANDOM % 400))
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  out=$(bash "$monitors" start "$number" "$@" 2>&1) || skip "cannot start Xorg: $out"
  display=":$number"
  export DISPLAY=$display
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
