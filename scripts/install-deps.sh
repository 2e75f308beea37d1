#!/usr/bin/env bash
# Installs the Debian packages of the project, in two sets:
#   --runtime   what building and running the program needs: compilers, CMake, Qt, the codec,
#               network and audio libraries, lld and ccache, Qt's own translations, the fonts
#   (default)   the runtime set and the test set: the test peers (servers, SIP agents, media
#               tools, X and audio servers), the test and benchmark libraries, the checkers
# Idempotent and non-interactive: a second run installs nothing and writes no file.
# Never removes a package: an install that would remove one (a peer that conflicts with a server
# the machine already has, such as pure-ftpd with vsftpd) is refused, naming both.
# Runs as root, or through sudo when that works without a password prompt.
set -euo pipefail

usage() { echo "usage: install-deps.sh [--runtime]" >&2; exit 2; }
runtime_only=0
case "${1:-}" in
    --runtime) runtime_only=1 ;;
    "") ;;
    *) usage ;;
esac

# The runtime set: what building and running the program needs (no server, no test peer).
BUILD_SET=(
    build-essential clang cmake ninja-build pkg-config
    qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev-tools qttools5-dev
    libosip2-dev libopus-dev libmad0-dev libshout-idjc-dev libminizip-dev zlib1g-dev libssl-dev
    libasound2-dev libjack-jackd2-dev libpulse-dev
    libfdk-aac-dev lld ccache qttranslations5-l10n fonts-dejavu-core fonts-liberation2
)
# The test set: the test peers, the test and benchmark libraries and the checkers.
TEST_SET=(
    libgtest-dev libgmock-dev libbenchmark-dev clang-format libtwolame-dev libavcodec-dev python3
    sip-tester baresip-core kamailio kamailio-tls-modules ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
    gstreamer1.0-alsa icecast2 coturn stun-server stun-client pure-ftpd nginx pulseaudio
    pulseaudio-utils libasound2-plugins jackd2 alsa-utils xvfb xauth
    x11-apps x11-utils imagemagick sox libsox-fmt-all
    twolame madplay mpg123 valgrind libclang-rt-14-dev libfuzzer-14-dev curl openssl iproute2 procps
    debootstrap dbus espeak-ng libspandsp-dev dnsmasq-base tshark zip unzip desktop-file-utils xdg-utils
    libxml2-utils
)
wanted=("${BUILD_SET[@]}")
[ "$runtime_only" -eq 1 ] || wanted+=("${TEST_SET[@]}")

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

# One query for all: "install ok installed" marks a fully installed package; a package dpkg
# does not know is left out of the answer (and makes dpkg-query exit 1).
installed=" $(dpkg-query -W -f='${Package}=${Status}\n' "${wanted[@]}" 2>/dev/null |
    awk -F= '$2 == "install ok installed" {printf "%s ", $1}' || true)"
missing=()
for p in "${wanted[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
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
# apt-get would remove a conflicting package without asking (-y): plan the install first and
# refuse when the plan removes anything, naming the packages asked for that cause it.
plan() { LC_ALL=C apt-get -s install --no-install-recommends "$@" 2>&1; }
removed_by() { awk '$1 == "Remv" {print $2}' <<<"$1" | sort -u | tr '\n' ' ' | sed 's/ $//'; }
if ! simulation=$(plan "${missing[@]}"); then
    echo "install-deps: apt-get cannot plan the install:" >&2
    tail -n 20 <<<"$simulation" >&2
    exit 1
fi
removed=$(removed_by "$simulation")
if [ -n "$removed" ]; then
    echo "install-deps: refused: the install would remove the installed package(s): $removed" >&2
    # Halving the list finds the packages that cause it with few plans (each takes a while).
    culprits() {  # culprits <package>...: names what of these removes a package; 1 if nothing
        local gone half found=1
        gone=$(removed_by "$(plan "$@" || true)")
        [ -n "$gone" ] || return 1
        if [ $# -gt 1 ]; then
            half=$(($# / 2))
            culprits "${@:1:half}" && found=0
            culprits "${@:half+1}" && found=0
            [ $found -eq 1 ] || return 0
        fi
        # One package, or packages that remove something only together: named together.
        echo "install-deps:   $* conflicts with: $gone" >&2
    }
    culprits "${missing[@]}" || true
    echo "install-deps: nothing was installed; remove those packages yourself if they may go" >&2
    exit 1
fi
# A package that brings a service (nginx, pure-ftpd, coturn, ...) starts it when installed; the
# tests start peers of their own, so the install starts none: invoke-rc.d and deb-systemd-invoke
# ask policy-rc.d, which forbids every action (101) while the install runs. A policy the machine
# has already is kept. (Debian still enables such services for the next boot.)
policy=${INSTALL_DEPS_POLICY_RC_D:-/usr/sbin/policy-rc.d}
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# written by install-deps.sh for the length of one install\nexit 101\n' |
        as_root tee "$policy" >/dev/null
    as_root chmod 755 "$policy"
    trap 'as_root rm -f "$policy"' EXIT
fi
# --no-remove: should the plan change in between, apt-get stops rather than remove.
as_root apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
echo "install-deps: done"
