# Sourced by run.sh and test.sh: installs the Debian packages the build needs,
# touching apt only when something is missing.

ZUK_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev openssl zlib1g-dev
  qt6-base-dev qt6-multimedia-dev
  libfreetype-dev xfonts-base xfonts-75dpi xfonts-100dpi
  xvfb xauth libx11-dev libxcb1-dev libxcb-xtest0-dev
)

zuk_install_packages() {
  local missing=()
  local p
  for p in "${ZUK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
