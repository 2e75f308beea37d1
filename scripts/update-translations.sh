#!/usr/bin/env bash
# Brings the program's translation sources (resources/translations/orvacast_<language>.ts) up to
# date with the texts of the code and the forms: new texts are added unfinished, texts that are
# gone are kept as obsolete. The build compiles the .ts files; no .qm file is kept in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=$(command -v lupdate || true)
[ -n "$LUPDATE" ] || LUPDATE=/usr/lib/qt5/bin/lupdate
# Every folder with windows; those not in this tree yet are left out.
dirs=()
for d in app live settings phonebook audio editor upload; do
    [ -d "$d" ] && dirs+=("$d")
done
for lang in de fr es it nl pt; do
    "$LUPDATE" -silent -locations none -no-ui-lines -disable-heuristic sametext \
        -disable-heuristic similartext -disable-heuristic number -target-language "$lang" "${dirs[@]}" \
        -ts "resources/translations/orvacast_${lang}.ts"
done
