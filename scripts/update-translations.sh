#!/usr/bin/env bash
# Brings the program's translation sources (resources/translations/orvacast_<language>.ts) up to
# date with the texts of the code and the forms (the windows' folders, their tests left out): new
# texts are added unfinished, texts that are gone are dropped. The build compiles the .ts files;
# no .qm file is kept in the tree.
#
#   scripts/update-translations.sh --check
#
# changes nothing: it runs lupdate into a scratch copy of the catalogues (keeping what is gone, to
# name it) and fails, naming each fault, when the code has a text a catalogue lacks, or a
# catalogue has an unfinished or obsolete entry or a translation that does not keep its source's
# form (scripts/check_translations.py).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
LUPDATE=$(command -v lupdate || true)
[ -n "$LUPDATE" ] || LUPDATE=/usr/lib/qt5/bin/lupdate
[ -x "$LUPDATE" ] || { echo "update-translations: lupdate not found (install qttools5-dev-tools)" >&2; exit 2; }
# Every folder with windows; those not in this tree yet are left out.
dirs=()
for d in app appcore live settings phonebook audio audiodialog playlist editor upload; do
    [ -d "$d" ] && dirs+=("$d")
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The sources and forms of those folders, without their tests (whose texts are no program's).
find "${dirs[@]}" -name tests -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) \
    -print | LC_ALL=C sort > "$scratch/files"
out=resources/translations
keep=(-no-obsolete)
if [ $check -eq 1 ]; then
    out=$scratch
    keep=()
    cp resources/translations/orvacast_*.ts "$out"/
fi
for lang in de fr es it nl pt; do
    "$LUPDATE" -silent -locations none -no-ui-lines -disable-heuristic sametext \
        -disable-heuristic similartext -disable-heuristic number "${keep[@]}" \
        -target-language "$lang" "@$scratch/files" -ts "$out/orvacast_${lang}.ts"
done
if [ $check -eq 1 ]; then
    python3 scripts/check_translations.py resources/translations "$out"
fi
