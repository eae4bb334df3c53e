# Sourced by the scripts: stops with the Debian package to install when a tool is
# missing. usage: need TOOL PACKAGE
need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "$1 is missing: apt-get install $2" >&2
    exit 1
  fi
}
