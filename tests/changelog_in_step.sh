#!/usr/bin/env bash
# CHANGELOG.md and the Debian package's changelog name the same releases, newest first,
# and the newest is the version the program is built as.
# Usage: changelog_in_step.sh SOURCE_DIR VERSION
set -uo pipefail
source_dir=$1 version=$2
ours=$(sed -n 's/^## \([0-9][0-9.]*\)$/\1/p' "$source_dir/CHANGELOG.md")
debian=$(sed -n 's/^pelmo (\([0-9.]*\)) .*/\1/p' "$source_dir/packaging/debian/changelog.in")
if [ "$ours" != "$debian" ]; then
  echo "CHANGELOG.md names $(echo $ours), the Debian changelog $(echo $debian)"
  exit 1
fi
newest=$(echo "$ours" | head -n 1)
if [ "$newest" != "$version" ]; then
  echo "the newest release in the changelogs is $newest, the program is built as $version"
  exit 1
fi
echo "both changelogs name $(echo $ours)"
