# Installs the Debian packages named in "$@" that are not installed yet (sourced by the set-up
# scripts). Runs apt-get through sudo when not root; does nothing when all are present.
velko_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages: ${missing[*]}. Install them as root (apt-get install ${missing[*]})." >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running VELKO needs; saving speech writes its files through libsndfile (which
# on Debian 12 writes MP3 through LAME), converts the sound for Opus with libsamplerate and
# speaks through libespeak-ng where it makes the same sound as the espeak-ng program; speech is
# played through the sound server's client library (libpulse).
VELKO_RUN_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev espeak-ng
                    libespeak-ng-dev fonts-ipafont-gothic fonts-urw-base35 libsndfile1-dev
                    libsamplerate0-dev
                    # playing speech through the desktop's sound server
                    libpulse-dev
                    # documents read as text: zip containers, HTML, Markdown, PDF
                    libzip-dev libgumbo-dev libcmark-dev libpoppler-qt6-dev
                    # the interface's translations: lrelease and lupdate, and their CMake
                    # functions (Qt6LinguistTools)
                    qt6-l10n-tools qt6-tools-dev
                    # tags and chapter marks of the saved sound files
                    libtag1-dev)
# What the tests need on top.
VELKO_TEST_PACKAGES=(googletest libgtest-dev xvfb xauth
                     # end-to-end: a window manager, input, clipboard, window properties and
                     # screenshots; a sound server to record real speech and sox to measure it
                     openbox wmctrl xdotool xclip x11-utils imagemagick libxcb1-dev
                     # a clipboard manager that takes the clipboard a program hands over as it
                     # ends, and the session bus it needs
                     mate-settings-daemon dbus-daemon
                     # other programs' requests: dbus-monitor follows the state told on the bus
                     dbus-bin
                     pulseaudio pulseaudio-utils sox
                     # the accessibility test: a D-Bus session with the AT-SPI bus in it, read
                     # as a screen reader reads it
                     dbus-daemon at-spi2-core python3-pyatspi
                     # the screen-reader test: Orca, speaking through speech-dispatcher and its
                     # espeak-ng module
                     orca speech-dispatcher speech-dispatcher-espeak-ng
                     # the package: dependencies read off the binary, the menu entry checked
                     dpkg-dev desktop-file-utils)
# The fuzz targets: clang with its sanitizer and libFuzzer runtimes.
VELKO_TEST_PACKAGES+=(clang libclang-rt-14-dev)
# What the benchmarks need on top: a sound server whose null sink plays the real speech.
VELKO_BENCH_PACKAGES=(pulseaudio)
# The latency benchmark: an X server of its own with a window manager, xdotool to type, XTest to
# press at a known moment, DAMAGE to see the window change, the sound server's recorder, and the
# programs it is compared with (speech-dispatcher with its espeak-ng module, and KMouth speaking
# through it).
VELKO_BENCH_PACKAGES+=(xvfb xauth openbox wmctrl xdotool libx11-dev libxtst-dev
                       libxdamage-dev pulseaudio-utils
                       speech-dispatcher speech-dispatcher-espeak-ng kmouth
                       qtspeech5-speechd-plugin)
