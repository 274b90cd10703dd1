#!/usr/bin/env bash
# The Debian package, made from the build folder into a fresh one: its name, the dependencies
# read from the programs (and the two loaded at run time), and the files a desktop needs.
#   usage: package_test.sh path/to/CPackConfig.cmake VERSION
set -uo pipefail
config=$1 version=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

if ! cpack -G DEB --config "$config" -B "$dir" >"$dir/log" 2>&1; then
  echo "FAIL cpack"; cat "$dir/log"; exit 1
fi
deb="$dir/questrel_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
  echo "FAIL no $deb"; ls "$dir"; exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6openglwidgets6 libqt6gui6 libassimp5 libopenal1 libsndfile1 \
               libjpeg62-turbo libstdc++6 libc6 qt6-qpa-plugins fonts-liberation; do
  case ", $depends," in
    *", $package,"* | *", $package ("*) ;;
    *) echo "FAIL Depends lacks $package"; fail=1 ;;
  esac
done
dpkg-deb -c "$deb" | awk '{print $NF}' >"$dir/files"
for file in ./usr/bin/questrel ./usr/bin/questrel-sim ./usr/share/questrel/models/spirit.3ds \
            ./usr/share/questrel/textures/grass.jpg ./usr/share/questrel/audio/start.wav \
            ./usr/share/applications/questrel.desktop ./usr/share/metainfo/org.questrel.questrel.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/questrel.png ./usr/share/icons/hicolor/scalable/apps/questrel.svg \
            ./usr/share/man/man1/questrel.1.gz ./usr/share/man/man1/questrel-sim.1.gz \
            ./usr/share/doc/questrel/copyright; do
  if ! grep -qxF "$file" "$dir/files"; then
    echo "FAIL the package lacks $file"; fail=1
  fi
done
[ $fail -eq 0 ] && echo "ok $(basename "$deb"): $(wc -l <"$dir/files") entries"
exit $fail
