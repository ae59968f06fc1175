#!/bin/sh
# The type of setup files as the desktop's type database takes it: the file is well-formed,
# the database tool builds from it without a remark, and the built database maps the files'
# ending and their contents to the type.
# Usage: check_mime.sh MIME_XML SAMPLE_SETUP (a setup file the magic must match)
set -u
xml="$1"
sample="$2"
type=application/x-statphys-lab-setup
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
xmllint --noout "$xml" || exit 1
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$work/mime/packages/"
cp "$xml" "$work/mime/packages/"
remarks="$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>&1)"
if [ -n "$remarks" ]; then echo "update-mime-database: $remarks"; exit 1; fi
grep -q ":$type:\*\.statphys\.json" "$work/mime/globs2" || { echo "no glob for $type"; exit 1; }
grep -q "^$type application/json" "$work/mime/subclasses" || { echo "not a JSON subclass"; exit 1; }
# A setup under another name is still known by its contents: the magic names the type.
grep -aq "$type" "$work/mime/magic" || { echo "no magic for $type"; exit 1; }
grep -aq '"statphys-lab-setup"' "$sample" || { echo "the sample lacks what the magic matches"; exit 1; }
echo "mime type ok"
