# Shared by scripts/run, scripts/test and scripts/bench: installs what is
# missing from Debian's packages, then configures and builds.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${AMBIRO_BUILD_DIR:-$repo_root/build}"

# Debug information may name another folder: sharing compiled JUCE objects
# between checkouts is worth more than exact paths in it.
export CCACHE_NOHASHDIR=1
# Paths inside the checkout are hashed relative to it, so that another clone
# (or a worktree) reuses the compiled objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo_root}"

ambiro_packages=(
    build-essential cmake ninja-build pkg-config ccache
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev libxtst-dev
    libgtk-3-dev libwebkit2gtk-4.0-dev libgif-dev
    libcurl4-openssl-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libmysofa-dev libmysofa1 libmatio-dev libsoxr-dev libpulse-dev libebur128-dev
    libfftw3-dev
    libdbus-1-dev
    libsodium-dev ca-certificates openssl
    fonts-mplus fonts-roboto-unhinted fonts-fork-awesome
    python3 python3-h5py python3-numpy
    xvfb openbox xdotool x11-utils imagemagick trayer xcompmgr
    tesseract-ocr
    desktop-file-utils
    pulseaudio pulseaudio-utils espeak-ng sox
    stress-ng
    qrencode
)

ambiro_install_packages() {
    local missing=()
    for p in "${ambiro_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ambiro_build [cmake configure arguments...]
# Builds every target, or only those named in AMBIRO_BUILD_TARGETS.
ambiro_build() {
    local jobs targets=()
    jobs="${AMBIRO_JOBS:-$(nproc)}"
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${AMBIRO_BUILD_TYPE:-RelWithDebInfo}" "$@"
    for t in ${AMBIRO_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
    cmake --build "$build_dir" --parallel "$jobs" "${targets[@]}"
}
