#!/bin/sh
# The project version must be the newest entry of the Debian changelog and the newest release
# of the AppStream metainfo; a release that bumps one and forgets the others would ship a
# package whose changelog and software-centre page name another version.
# Usage: check_versions.sh VERSION PACKAGING_DIR
set -eu
version="$1"
dir="$2"
status=0

changelog="$(sed -n '1s/^statphys-lab (\([^)]*\)).*/\1/p' "$dir/changelog")"
if [ "$changelog" != "$version" ]; then
  echo "packaging/changelog: newest entry is '$changelog', the project is $version"
  status=1
fi

metainfo="$(grep -o '<release version="[^"]*"' "$dir/org.statphyslab.StatPhysLab.metainfo.xml" |
  head -n 1 | sed 's/.*version="\([^"]*\)"/\1/')"
if [ "$metainfo" != "$version" ]; then
  echo "packaging/org.statphyslab.StatPhysLab.metainfo.xml: newest release is '$metainfo'," \
    "the project is $version"
  status=1
fi

[ $status -eq 0 ] && echo "changelog and metainfo both at $version"
exit $status
