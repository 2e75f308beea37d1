#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the test peers need.
# Idempotent and non-interactive: a second run installs nothing and writes no file.
# Runs as root, or through sudo when that works without a password prompt.
set -euo pipefail

BUILD_SET=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev-tools qttools5-dev
    libosip2-dev libopus-dev libmad0-dev libshout-idjc-dev libminizip-dev zlib1g-dev libssl-dev
    libasound2-dev libjack-jackd2-dev libpulse-dev libgtest-dev libgmock-dev libbenchmark-dev
    clang-format libfdk-aac-dev libtwolame-dev libavcodec-dev python3 lld ccache qttranslations5-l10n
)
PEER_SET=(
    sip-tester baresip-core kamailio kamailio-tls-modules ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
    gstreamer1.0-alsa icecast2 coturn stun-server stun-client pure-ftpd nginx pulseaudio
    pulseaudio-utils libasound2-plugins jackd2 alsa-utils xvfb xauth fonts-dejavu-core fonts-liberation2
    x11-apps x11-utils imagemagick sox libsox-fmt-all
    twolame madplay mpg123 valgrind clang libclang-rt-14-dev libfuzzer-14-dev curl openssl iproute2 procps
    debootstrap dbus espeak-ng libspandsp-dev dnsmasq-base tshark zip unzip desktop-file-utils xdg-utils
    libxml2-utils
)

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
else
    echo "install-deps: installing packages needs root; run as root or with password-less sudo" >&2
    exit 1
fi
as_root() { "${SUDO[@]}" "$@"; }

export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${BUILD_SET[@]}" "${PEER_SET[@]}"; do
    # dpkg-query prints "install ok installed" only for a fully installed package.
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package is installed"
    exit 0
fi
echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"

updated=0
apt_update() {
    if [ "$updated" -eq 0 ]; then
        as_root apt-get update -qq
        updated=1
    fi
}

# fdk-aac lives in Debian's non-free component. Add it only when no enabled source offers the
# package, in an entry of our own that reuses the URI of the machine's own Debian entry.
has_candidate() { apt-cache policy "$1" 2>/dev/null | grep -q 'Candidate: [0-9]'; }
if ! has_candidate libfdk-aac-dev; then
    apt_update
fi
if ! has_candidate libfdk-aac-dev; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
    else
        uri=$(awk '$1=="deb" && $0 !~ /security/ {for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
            /etc/apt/sources.list 2>/dev/null || true)
    fi
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    if [ -z "${uri:-}" ]; then
        echo "install-deps: found no Debian source entry to take the archive URI from" >&2
        exit 1
    fi
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        as_root tee /etc/apt/sources.list.d/project-non-free.sources >/dev/null <<SRC
Types: deb
URIs: $uri
Suites: $codename $codename-updates
Components: non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    else
        echo "deb $uri $codename non-free" | as_root tee /etc/apt/sources.list.d/project-non-free.list >/dev/null
    fi
    updated=0
    apt_update
fi

apt_update
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
