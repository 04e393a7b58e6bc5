#!/usr/bin/env bash
# Formats the project's own C++ sources with clang-format (.clang-format).
#   tools/format.sh           rewrites them in place
#   tools/format.sh --check   changes nothing; exits 1 listing what differs
# Generated code (build folders) is not the project's own and is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "clang-format is missing (tools/deps.sh installs it)" >&2; exit 2; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if [ "$mode" = check ]; then
  exec clang-format --dry-run -Werror "${files[@]}"
fi
clang-format -i "${files[@]}"
