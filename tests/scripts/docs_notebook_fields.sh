#!/usr/bin/env bash
# Every field the notebook reader knows, in [mirror] and in a [[set]], is
# described by the notebook's manual page, in English and in French.
set -u
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
status=0
# The reader's lists of known fields, the words in quotes after check_keys.
fields=$(awk '/check_keys\(table,/ { inside = 1 } inside { print } inside && /\}\);/ { inside = 0 }' \
  "$SOURCE_DIR/notebook/notebook.cpp" | grep -oE '"[a-z_]+"' | tr -d '"' | sort -u)
[[ -n $fields ]] || { echo "FAIL: no field found in the reader"; exit 1; }
for page in man/foucault-notebook.5.in man/fr/foucault-notebook.5.in; do
  for field in $fields; do
    # A field is described where a tagged paragraph names it.
    grep -qE "^\.B(R)? ([^ ]+ \"[^\"]*\" )*${field}( |$)" "$SOURCE_DIR/$page" || {
      echo "FAIL: $page does not describe $field"
      status=1
    }
  done
done
[[ $status -eq 0 ]] && echo "ok: the notebook's manual pages describe every field: $(echo $fields)"
exit "$status"
