#!/usr/bin/env bash
# Installs the build into a temporary prefix, as "cmake --install" does for a
# user, and checks that its install list names exactly the files installed:
# "Uninstall Kesta" removes what the list names, so nothing may be missing.
# Usage: install-list-test.sh BUILD-FOLDER
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kesta-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
list="$prefix/share/kesta/installed-files"
diff <(find "$prefix" -type f -o -type l | sort) <(sort "$list")
grep -qx "$prefix/bin/kesta-cli" "$list"
echo "install-list-test: $(wc -l <"$list") files installed, each named in the list"
