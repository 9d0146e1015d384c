#!/usr/bin/env bash
# Every figure the READMEs quote from the programs (the report of the
# example, zone 4's reading and theory, the history, the star test, the
# typical run's λ/N, the window's title, the photographed readings' standard
# errors against the eye's scatter) is what they give now; scripts/make-readme-numbers.sh
# writes them again after a change.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
python3 "$SOURCE_DIR/tools/readme_numbers.py" --root "$SOURCE_DIR" --check \
  --report "$BUILD_DIR/foucault-report" --headless "$BUILD_DIR/foucault-headless"
