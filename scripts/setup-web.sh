#!/usr/bin/env bash
# Set-up for the web build: Debian's emscripten, chromium and npm, then the libraries the game
# links, built once from Debian's source packages with emscripten into a cache outside the clone
# (keyed by this recipe), and puppeteer-core from npm for the browser tests.
# Prints nothing but progress; the last line of stdout is the library prefix when asked with
# --print-prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
here="$PWD"

print_prefix=0
[ "${1:-}" = "--print-prefix" ] && print_prefix=1

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages -------------------------------------------------------------------------
packages=(emscripten chromium dpkg-dev cmake ninja-build make
  nlohmann-json3-dev python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
command -v npm >/dev/null || missing+=(npm)
command -v node >/dev/null || missing+=(nodejs)

# Source packages come from deb-src entries. libunibreak's bookworm source is missing from the
# archive, so its source comes from the next release (the binary packages stay bookworm's).
src_list=/etc/apt/sources.list.d/relay-web-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  $sudo tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  echo "setup-web: installing ${missing[*]:-(source lists)}" >&2
  $sudo apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
fi

# --- Libraries from source -------------------------------------------------------------------
cache_root="${RELAY_WEB_CACHE:-$HOME/.cache/relay-web}"
jobs="${JOBS:-5}"

build_libraries() {
  local work="$cache_root/work-$key"
  rm -rf "$work" "$prefix.tmp"
  mkdir -p "$work" "$prefix.tmp"
  local p="$prefix.tmp"
  cd "$work"
  # emcc's JavaScript passes need Debian's node modules (acorn) on node's path.
  export NODE_PATH=/usr/share/nodejs

  # emcmake's try_run runs test programs under node; Debian's node needs these to run them.
  cat >"$work/node-emulator" <<'EOF'
#!/bin/sh
NODE_PATH=/usr/share/nodejs exec node --no-experimental-fetch "$@"
EOF
  chmod +x "$work/node-emulator"

  fetch() { # fetch <source package>[/<suite>]: unpacks bookworm's (or the suite's) upstream tarball into ./<name>
    local pkg="$1" name="${1%%/*}"
    [ "$pkg" = "$name" ] && pkg="$name/bookworm"
    mkdir -p "dl-$name" && (cd "dl-$name" && apt-get source --download-only --tar-only "$pkg" >/dev/null 2>&1 || true)
    local tarball
    tarball=$(ls "dl-$name"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1)
    [ -n "$tarball" ] || { echo "setup-web: no source for $pkg" >&2; exit 1; }
    mkdir -p "$name" && tar -xf "$tarball" -C "$name" --strip-components=1
  }

  local cflags="-O2"
  local cm=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$p"
    -DCMAKE_PREFIX_PATH="$p" -DCMAKE_FIND_ROOT_PATH="$p" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags"
    -DCMAKE_CROSSCOMPILING_EMULATOR="$work/node-emulator" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
  cmake_lib() { # cmake_lib <dir> <options...>
    local dir="$1"; shift
    emcmake cmake -S "$dir" -B "$dir/build" "${cm[@]}" "$@" >"$dir.log" 2>&1 \
      && cmake --build "$dir/build" -j "$jobs" >>"$dir.log" 2>&1 \
      && cmake --install "$dir/build" >>"$dir.log" 2>&1 \
      || { echo "setup-web: $dir failed; see $work/$dir.log" >&2; tail -30 "$dir.log" >&2; exit 1; }
  }

  echo "setup-web: building the libraries into $prefix (once, about ten minutes)" >&2
  fetch zlib
  (cd zlib && CFLAGS="$cflags" emconfigure ./configure --static --prefix="$p" && emmake make -j "$jobs" install) >zlib.log 2>&1 \
    || { echo "setup-web: zlib failed" >&2; tail -30 zlib.log >&2; exit 1; }

  fetch libpng1.6
  cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$p"

  fetch freetype
  cmake_lib freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$p"

  fetch harfbuzz
  cmake_lib harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF

  fetch libsdl2
  cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF

  fetch libsdl2-image
  cmake_lib libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF

  fetch libsdl2-mixer
  cmake_lib libsdl2-mixer -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF

  # Built "with threads" so it compiles; without -pthread the lock calls are emscripten's stubs.
  fetch libxml2
  cmake_lib libxml2 -DLIBXML2_WITH_THREADS=ON -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_HTTP=OFF \
    -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF

  # Its few sources compiled as they are: its configure script wants to run what it compiles.
  fetch libunibreak/trixie
  (cd libunibreak/src && for f in unibreakbase unibreakdef linebreak linebreakdata linebreakdef \
      eastasianwidthdef emojidef graphemebreak wordbreak; do emcc $cflags -c $f.c -o $f.o || exit 1; done \
    && emar rcs "$p/lib/libunibreak.a" ./*.o \
    && cp unibreakbase.h unibreakdef.h linebreak.h linebreakdef.h eastasianwidthdef.h graphemebreak.h \
          wordbreak.h "$p/include/") >libunibreak.log 2>&1 \
    || { echo "setup-web: libunibreak failed" >&2; tail -30 libunibreak.log >&2; exit 1; }

  # Header-only: the headers of Debian's package, as they are.
  mkdir -p "$p/include" && cp -r /usr/include/nlohmann "$p/include/"

  cd "$cache_root"
  rm -rf "$prefix" && mv "$p" "$prefix"
  rm -rf "$work"
}

# The key covers the recipe above and the emscripten version, so a changed recipe builds afresh.
emver=$(dpkg-query -W -f='${Version}' emscripten)
key=$( (declare -f build_libraries; echo "$emver") | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ ! -f "$prefix/.complete" ]; then
  mkdir -p "$cache_root"
  (build_libraries)
  touch "$prefix/.complete"
fi

# --- Browser test tools ----------------------------------------------------------------------
tools="$cache_root/node-tools"
if [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  echo "setup-web: installing puppeteer-core into $tools" >&2
  mkdir -p "$tools"
  (cd "$tools" && [ -f package.json ] || echo '{"private":true}' >"$tools/package.json"
   cd "$tools" && npm install --silent --no-audit --no-fund puppeteer-core@24.43.1 >&2)
fi

if [ $print_prefix -eq 1 ]; then echo "$prefix"; fi
