# Installs what the build needs on a Debian machine (as root), only what is missing.
# Sourced by scripts/run and scripts/test.
VEKTRUM_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libxkbcommon-dev   # the desktop program (Widgets, PrintSupport, Network)
  libgtest-dev libbenchmark-dev            # tests and benchmarks
  clang libclang-rt-14-dev                 # sanitizer build and libFuzzer targets
  poppler-utils                            # pdftotext, to read back printed pages in the tests
  fonts-dejavu-core                        # a fixed-pitch font with Cyrillic letters
  qt6-translations-l10n                    # Qt's Russian texts of the standard dialogs and buttons
  help2man                                 # the manual pages, made from the programs' --help
  dpkg-dev                                 # the Debian package: dpkg-shlibdeps computes its dependencies
  man-db                                   # man -l, to render the manual pages in the tests
  appstream desktop-file-utils             # validators of the metainfo file and the desktop entry
)

vektrum_install_deps() {
  local missing=()
  for p in "${VEKTRUM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
