#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its demo need.
# Quick and silent when everything is already there; through sudo when not root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libxlsxwriter-dev zlib1g-dev libkainjow-mustache-dev
  libsane-dev sane-utils libsane1
  libtesseract-dev libleptonica-dev tesseract-ocr-rus tesseract-ocr-eng libpoppler-cpp-dev
  fonts-dejavu-core xvfb xauth poppler-utils dpkg-dev
  libqt6sql6-ibase
  qt6-translations-l10n
  libgmime-3.0-dev libetpan-dev libxml2-dev libgnutls28-dev ca-certificates
  dovecot-imapd openssl
  ccache help2man lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Не хватает пакетов: ${missing[*]}; нужен root или sudo" >&2; exit 1; }
  SUDO="sudo"
fi

echo "Устанавливаются пакеты: ${missing[*]}"
# The server package asks for an administrator password of the system service; the
# program never uses that service, so a random one is preseeded to keep apt quiet.
if printf '%s\n' "${missing[@]}" | grep -qx firebird3.0-server; then
  pw=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $pw" | $SUDO debconf-set-selections
  echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The tests start a mail server of their own; the system's IMAP service is not wanted.
if printf '%s\n' "${missing[@]}" | grep -qx dovecot-imapd && command -v systemctl >/dev/null; then
  $SUDO systemctl disable --now dovecot.service >/dev/null 2>&1 || true
fi
