#!/usr/bin/env bash
# Includes run downward only: the shell on the stages (entry, graphics, reduction), the
# stages on the console, and the console on nothing of the program. Of the stages, the
# entry shows the title picture of the graphics behind its questions and every stage reads
# the program's state in reduction/; the graphics never reach into the entry.
set -euo pipefail
cd "${FOUCAULT_SOURCE_DIR:?}"
status=0
# allowed FOLDER PATTERN: every project include of FOLDER must match PATTERN.
check() {
  local folder=$1 allowed=$2 line
  [[ -d $folder ]] || return 0
  while IFS= read -r line; do
    echo "include against the layers: $line"
    status=1
  done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include='*.cpp' --include='*.h' |
    grep -vE "#include \"($allowed)/" || true)
}
# The system's seams stand on the standard library and the system alone.
check platform 'platform'
check console 'console|platform'
check entry 'console|entry|graphics|reduction'
check graphics 'console|graphics|reduction'
check reduction 'console|reduction'
# The companion's pool of threads stands on the standard library alone, and
# the computation on it and on the standard library.
check parallel 'parallel'
check analysis 'analysis|parallel'
# The optics on the computation alone.
check optics 'analysis|optics|parallel'
# The file formats on the computation; the outputs and the command line on both, and on
# the version header the build writes; of the program, only the entry's proposals of zones
# and radii, which the zone mask shares with it and which are of the standard library alone.
check notebook 'analysis|notebook|parallel|platform'
check photos 'analysis|notebook|photos|parallel|platform'
check report 'analysis|notebook|optics|photos|report|foucault|entry|parallel|platform'
while IFS= read -r line; do
  echo "include against the layers: $line"
  status=1
done < <(grep -rnE '^#include "entry/' report | grep -vF 'entry/zone_proposal.h"' || true)
while IFS= read -r line; do
  echo "include against the layers: $line"
  status=1
done < <(grep -nE '^#include "' entry/zone_proposal.h || true)
# The shell on everything of the program; of the companion, the headers the two share,
# where the journal lives and the names of its line's fields, which are of the standard
# library alone; the journal's reader and the analysis, a downward import through which
# the window's title shows the session's figures after each reduction; and the version
# header that the build writes (foucault/version.h), the same for every program.
check shell 'console|entry|graphics|reduction|shell|notebook|analysis|foucault|platform'
while IFS= read -r line; do
  echo "include against the layers: $line"
  status=1
done < <(grep -rnE '^#include "notebook/' shell |
  grep -vE 'notebook/(journal_location|journal_format|journal|notebook)\.h"' || true)
exit "$status"
